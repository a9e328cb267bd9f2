# The base of engine/core that stands on math alone: the shared random generator and the log. It is
# its own library so rooms below the object model (and their tests) can use it without the rest.
find_package(Threads REQUIRED)
holdrun_module(eng_core_base
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/random.cpp ${CMAKE_CURRENT_LIST_DIR}/log.cpp
  DEPS eng_math holdrun_fmt Threads::Threads)
