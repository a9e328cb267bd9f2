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
    race/EnemyLoadScreen.cpp
    race/GameManager_Results.cpp
    race/GameSetup.cpp
    race/PlayersParentScript.cpp
    race/ProgressBarFill.cpp
    race/BossLevelsHelper.cpp
    settings/SettingsManager.cpp
    meta/UpgradeManager.cpp
    meta/UpgradesVariansManager.cpp
    track/TrackParentScript.cpp
    track/TrackFile.cpp
    track/CheckPointGenerator.cpp
    track/CheckPointScript.cpp
    camera/CameraSetter.cpp
    camera/CameraSetterManager.cpp
    camera/CameraScript.cpp
    camera/MiniCameraScript.cpp
    camera/CameraFollow.cpp
    obstacles/ObstacleScript.cpp
    obstacles/ObstacleStateHandler.cpp
    obstacles/AnimationListener.cpp
    obstacles/WaveGenerator.cpp
    cutting/CutterTrigger.cpp
    runner/NearMissScript.cpp
    runner/ObstacleDetector.cpp
    runner/PersScript_Setup.cpp
    runner/PersScript_Movement.cpp
    runner/PersScript_Obstacles.cpp
    runner/PersScript_Bot.cpp
    runner/PersScript_Injuries.cpp
    runner/PersScript_Regeneration.cpp
    runner/PersScript_Traversal.cpp
    runner/PersScript_Holding.cpp
    runner/PersScript_Finish.cpp
    runner/PersScript_Pose.cpp
    difficulty/ABTests.cpp
    difficulty/ABTESTButton.cpp
    difficulty/GameStatsManager.cpp
    difficulty/BotLevelSettings.cpp
    difficulty/BotDifficultySetter.cpp
  DEPS game_keys eng_anim eng_core eng_data eng_ui eng_ui_register eng_platform
    eng_spline eng_spline_register eng_mesh eng_mesh_register eng_physics eng_physics_register
    eng_render eng_render_register eng_physics holdrun_fmt)
target_compile_definitions(holdrun_game PRIVATE HOLDRUN_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
