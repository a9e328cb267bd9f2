include(race/keys.cmake)

# The game itself: one library for every subsystem, linked by the app and the tests.
holdrun_module(holdrun_game
  SOURCES
    race/Prefs.cpp
    race/GameManagerRoot.cpp
    race/TimeManager.cpp
    race/FrameRateLimiter.cpp
    race/StartSaverScript.cpp
    race/FakeFailScreenManager.cpp
    race/InitialSceneScript.cpp
    race/UIScreenBase.cpp
    race/UIManager.cpp
    race/Screens.cpp
    race/UIEventHandler.cpp
    race/GameManager.cpp
    race/GameSetup.cpp
    settings/SettingsManager.cpp
  DEPS game_keys eng_core eng_data eng_ui eng_ui_register eng_platform holdrun_fmt)
target_compile_definitions(holdrun_game PRIVATE HOLDRUN_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
