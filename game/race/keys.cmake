# The game's stored keys and start-up migrations; only the store sits underneath.
holdrun_module(game_keys SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoredKeys.cpp DEPS eng_store)
