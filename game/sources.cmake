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
    race/GameManager_Start.cpp
    race/GameManager_Race.cpp
    race/GameManager_Transitions.cpp
    race/EnemyLoadScreen.cpp
    race/GameManager_Results.cpp
    race/GameSetup.cpp
    race/PlayersParentScript.cpp
    race/ProgressBarFill.cpp
    race/ConfettiShower.cpp
    race/BossLevelsHelper.cpp
    race/GemRainGenerator.cpp
    race/TrophyHolder.cpp
    settings/SettingsManager.cpp
    settings/HapticManager.cpp
    settings/PanelSettings.cpp
    settings/SettingsScreen.cpp
    settings/LanguageSelector.cpp
    settings/LocalizedObjects.cpp
    settings/GameSounds.cpp
    meta/UpgradeManager.cpp
    meta/AdsQuestionManager.cpp
    meta/UpgradesVariansManager.cpp
    meta/SkinManager.cpp
    meta/SkinFiles.cpp
    meta/PersSkinScript.cpp
    meta/ShopManager.cpp
    meta/ShopButtonScript.cpp
    meta/ScrollScript.cpp
    meta/ShopPersScript.cpp
    meta/FaceManager.cpp
    meta/RunnerAppearance.cpp
    meta/MainMenuManager.cpp
    meta/LevelButtonScript.cpp
    meta/LevelButtonsManager.cpp
    meta/LastABTestManager.cpp
    track/TrackParentScript.cpp
    track/TrackFile.cpp
    track/CheckPointGenerator.cpp
    track/CheckPointScript.cpp
    track/ColorScheme.cpp
    track/LevelsBackgroundScript.cpp
    track/TrackGFXCreator.cpp
    track/PathRendererScript.cpp
    track/TerrainGenerator.cpp
    track/TerrainParentScript.cpp
    track/FogCube.cpp
    track/Sky.cpp
    track/LightPositionSetter.cpp
    track/LockAtUI.cpp
    track/ProjectorPosSetter.cpp
    track/EnvironmentMesh.cpp
    camera/CameraSetter.cpp
    camera/CameraSetterManager.cpp
    camera/CameraScript.cpp
    camera/MiniCameraScript.cpp
    camera/CameraFollow.cpp
    obstacles/ObstacleScript.cpp
    obstacles/ObstacleStateHandler.cpp
    obstacles/AnimationListener.cpp
    obstacles/WaveGenerator.cpp
    obstacles/HummerScript.cpp
    obstacles/PusherScript.cpp
    obstacles/StairsScript.cpp
    cutting/CutterTrigger.cpp
    cutting/CutterPlane.cpp
    cutting/CutterMesh.cpp
    cutting/MeshCut.cpp
    cutting/CutterTarget.cpp
    cutting/CutWorker.cpp
    cutting/Cutter.cpp
    cutting/BladeController.cpp
    cutting/MaskCutterController.cpp
    cutting/CuttedTrailScript.cpp
    runner/NearMissScript.cpp
    runner/ObstacleDetector.cpp
    runner/PersScript_Setup.cpp
    runner/PersScript_Movement.cpp
    runner/PersScript_Obstacles.cpp
    runner/PersScript_Bot.cpp
    runner/PersScript_Injuries.cpp
    runner/PersScript_Regeneration.cpp
    runner/PersScript_Ragdoll.cpp
    runner/PersScript_InjuryPose.cpp
    runner/PersScript_Traversal.cpp
    runner/PersScript_Holding.cpp
    runner/PersScript_Finish.cpp
    runner/PersScript_Pose.cpp
    difficulty/ABTests.cpp
    difficulty/ABTESTButton.cpp
    difficulty/GameStatsManager.cpp
    difficulty/BotLevelSettings.cpp
    difficulty/BotDifficultySetter.cpp
    devtools/DevMenuRecords.cpp
    devtools/DevMenuControls.cpp
    devtools/DebugDevMenu.cpp
    devtools/DevMenuTimerButton.cpp
    devtools/DevMenuGameSettings.cpp
    devtools/InputSimulation.cpp
  DEPS game_keys eng_anim eng_core eng_data eng_ui eng_ui_register eng_platform
    eng_spline eng_spline_register eng_mesh eng_mesh_register eng_physics eng_physics_register
    eng_render eng_render_register eng_physics holdrun_fmt)
# In the browser the content is packed into the page's files at /content.
if(EMSCRIPTEN)
  target_compile_definitions(holdrun_game PRIVATE HOLDRUN_CONTENT_DIR="/content")
else()
  target_compile_definitions(holdrun_game PRIVATE HOLDRUN_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
endif()
# The developer menu's panel, drawn with the engine's ImGui layer: native builds only (the browser
# build has no ImGui), so the game's own devtools above stay free of it.
if(NOT EMSCRIPTEN)
  holdrun_module(holdrun_devmenu_view SOURCES devtools/view/DevMenuView.cpp DEPS holdrun_game eng_devui)
  target_compile_definitions(holdrun_devmenu_view PUBLIC HOLDRUN_HAS_DEVUI=1)
endif()
