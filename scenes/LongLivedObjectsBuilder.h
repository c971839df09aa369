#pragma once

struct DeploymentSettings;

// The objects that the start-up scene creates and that outlive every scene: the server manager
// with the deployment's six settings, the API controller, the application manager with its
// overlays, the RPC controller, the UI scaler, the public-address lookup, the Facebook
// controller and the audio player. Each is a root object of its own; each registers itself as
// its class's Instance and none depends on the order the others wake in.
class LongLivedObjectsBuilder {
public:
    // Builds them once: while a server manager exists, nothing is built again.
    static void Build(const DeploymentSettings& settings);
};
