#pragma once

struct DeploymentSettings;

// The app's two scenes, registered with the scene manager under their names:
//   "Splash"  the long-lived objects (once) and the start-up screen with its update dialog;
//   "Lobby"   the lobby, the board, the catalogue and the monthly report.
// Registering also hands the deployment's fixed addresses to the classes that use them and
// tells the canvases the device's screen size.
//
//     Scenes::Register(settings);
//     engine::SceneManager::LoadScene("Splash");
class Scenes {
public:
    static void Register(const DeploymentSettings& settings);
};
