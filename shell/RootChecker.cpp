/*
 * Tests a fixed list of file paths and records in a public flag whether at least one exists.
 */
#include "shell/RootChecker.h"

#include "engine/device/File.h"

void RootChecker::InitRootChecker() {
    static constexpr const char* paths[] = {
        "/system/app/Superuser.apk",
        "/sbin/su",
        "/system/bin/su",
        "/system/xbin/su",
        "/data/local/xbin/su",
        "/data/local/bin/su",
        "/system/sd/xbin/su",
        "/system/bin/failsafe/su",
        "/data/local/su",
        "/su/bin/su",
    };
    // Cleared first, so a repeated call does not keep an earlier result.
    IsDeviceRooted = false;
    for (const char* path : paths)
        if (engine::File::Exists(path)) IsDeviceRooted = true;
}
