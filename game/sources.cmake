include(race/keys.cmake)
