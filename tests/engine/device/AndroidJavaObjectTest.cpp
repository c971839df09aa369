/*
 * Runs Java-style calls made by class and method name against the engine's Android bridge and
 * checks what reaches it. The install cases build an intent step by step, start it through the
 * current activity and then read the recorded copy from the bridge's list of started activities.
 * Others check that calls Java would refuse throw an exception naming the Java reason, and that
 * the device profile decides the SDK level and whether the bridge works at all. Resetting the
 * engine empties the list of started activities, so the counts start from zero in each case.
 */
#include "engine/device/AndroidJavaObject.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

constexpr const char* kApkType = "application/vnd.android.package-archive";

class AndroidJavaObjectTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    // The space in the file name has to appear as %20 in the addresses the tests compare.
    std::string ApkPath() const { return m_folder.data() + "/data/Brivane Results.apk"; }
    TempDataFolder m_folder;
};

int SdkLevel() {
    // The dollar sign is how Java's binary names mark a nested class, here VERSION inside Build.
    AndroidJavaClass version("android.os.Build$VERSION");
    return version.GetStatic<int>("SDK_INT");
}

TEST_F(AndroidJavaObjectTest, TheSdkLevelIsTheProfiles) {
    EXPECT_EQ(SdkLevel(), 30);
    // The level is read from the profile on each call, so a change shows up at once.
    DeviceProfile::Current().apiLevel = 23;
    EXPECT_EQ(SdkLevel(), 23);
}

// The install path below API level 24: a plain file address and the installer named outright.
TEST_F(AndroidJavaObjectTest, AnIntentWithAFileAddressReachesStartActivityIntact) {
    AndroidJavaClass intentClass("android.content.Intent");
    std::string actionView = intentClass.GetStatic<std::string>("ACTION_VIEW");
    int newTask = intentClass.GetStatic<int>("FLAG_ACTIVITY_NEW_TASK");
    AndroidJavaObject intent("android.content.Intent", actionView);
    AndroidJavaClass uriClass("android.net.Uri");
    AndroidJavaObject file("java.io.File", ApkPath());
    AndroidJavaObject uri = uriClass.CallStatic<AndroidJavaObject>("fromFile", file);
    // In Java these setters return the intent itself, so the calls name an object as return type
    // even though the result is dropped here.
    intent.Call<AndroidJavaObject>("setDataAndType", uri, kApkType);
    intent.Call<AndroidJavaObject>("addFlags", newTask);
    intent.Call<AndroidJavaObject>("setClassName", "com.android.packageinstaller",
                                   "com.android.packageinstaller.PackageInstallerActivity");
    // startActivity returns nothing in Java, so this call has no type argument.
    AndroidBridge::CurrentActivity().Call("startActivity", intent);

    // ASSERT keeps the index below from reading an empty list.
    ASSERT_EQ(AndroidBridge::startedActivities().size(), 1u);
    const AndroidIntent& started = AndroidBridge::startedActivities()[0];
    EXPECT_EQ(started.action, "android.intent.action.VIEW");
    EXPECT_EQ(started.data, "file://" + m_folder.data() + "/data/Brivane%20Results.apk");
    EXPECT_EQ(started.type, kApkType);
    EXPECT_EQ(started.flags, 0x10000000);
    EXPECT_EQ(started.packageName, "com.android.packageinstaller");
    EXPECT_EQ(started.className, "com.android.packageinstaller.PackageInstallerActivity");
}

// From API level 24 on: a content address from the app's file provider.
TEST_F(AndroidJavaObjectTest, TheFileProviderGivesAContentAddressUnderTheAppsAuthority) {
    AndroidJavaObject activity = AndroidBridge::CurrentActivity();
    AndroidJavaObject context = activity.Call<AndroidJavaObject>("getApplicationContext");
    // The provider is found by this exact authority; the refusal cases below show that another one
    // throws.
    std::string authority = context.Call<std::string>("getPackageName") + ".fileprovider";
    AndroidJavaClass intentClass("android.content.Intent");
    AndroidJavaObject intent("android.content.Intent", intentClass.GetStatic<std::string>("ACTION_VIEW"));
    AndroidJavaClass provider("androidx.core.content.FileProvider");
    AndroidJavaObject uri = provider.CallStatic<AndroidJavaObject>(
        "getUriForFile", context, authority, AndroidJavaObject("java.io.File", ApkPath()));
    // Each call returns the intent, so the chain keeps changing the same object, and the two flags
    // add up instead of replacing each other.
    intent.Call<AndroidJavaObject>("setDataAndType", uri, kApkType)
        .Call<AndroidJavaObject>("addFlags", intentClass.GetStatic<int>("FLAG_ACTIVITY_NEW_TASK"))
        .Call<AndroidJavaObject>("addFlags", intentClass.GetStatic<int>("FLAG_GRANT_READ_URI_PERMISSION"));
    activity.Call("startActivity", intent);

    ASSERT_EQ(AndroidBridge::startedActivities().size(), 1u);
    const AndroidIntent& started = AndroidBridge::startedActivities()[0];
    EXPECT_EQ(authority, Application::identifier() + ".fileprovider");
    // The data folder's real path is replaced by the provider's root name "files", and only the
    // part below that folder stays visible.
    EXPECT_EQ(started.data, "content://" + authority + "/files/data/Brivane%20Results.apk");
    EXPECT_EQ(uri.Call<std::string>("toString"), started.data);
    // The new-task flag 0x10000000 combined with the read-permission flag 0x1.
    EXPECT_EQ(started.flags, 0x10000001);
    EXPECT_EQ(started.className, "");
    Engine::Reset();
    EXPECT_TRUE(AndroidBridge::startedActivities().empty());
}

TEST_F(AndroidJavaObjectTest, WhatJavaWouldRefuseThrowsWithJavasReason) {
    AndroidJavaObject context =
        AndroidBridge::CurrentActivity().Call<AndroidJavaObject>("getApplicationContext");
    AndroidJavaClass provider("androidx.core.content.FileProvider");
    AndroidJavaClass intentClass("android.content.Intent");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* reason;
    };
    // The calls are wrapped in lambdas so that they throw inside the loop's try block and not
    // while the table is built. Methods are looked up by name and argument types together, which
    // is why a string passed to addFlags reports a missing method and not a bad cast. The last
    // case goes through the application context, which is not an activity and so needs the
    // new-task flag.
    const Case cases[] = {
        {"an unknown class", [] { AndroidJavaClass("com.example.Missing"); }, "ClassNotFoundException"},
        {"an unknown static field", [&] { intentClass.GetStatic<int>("FLAG_NONE"); }, "NoSuchFieldError"},
        {"a field read as the wrong type", [&] { intentClass.GetStatic<int>("ACTION_VIEW"); },
         "ClassCastException"},
        {"an unknown method", [] { AndroidJavaObject("android.content.Intent").Call("launch"); },
         "NoSuchMethodError"},
        {"wrong argument types",
         [] { AndroidJavaObject("android.content.Intent").Call<AndroidJavaObject>("addFlags", "x"); },
         "NoSuchMethodError"},
        {"a method of a null object", [] { AndroidJavaObject().Call("toString"); }, "NullPointerException"},
        {"a class that cannot be made", [] { AndroidJavaObject("android.net.Uri"); },
         "InstantiationException"},
        {"another authority",
         [&] {
             provider.CallStatic<AndroidJavaObject>("getUriForFile", context, "com.other.fileprovider",
                                                    AndroidJavaObject("java.io.File", ApkPath()));
         },
         "Couldn't find meta-data"},
        {"a file outside the provider's folders",
         [&] {
             // The authority is right this time, so the refusal can only come from the path lying
             // outside the folders the provider serves.
             provider.CallStatic<AndroidJavaObject>("getUriForFile", context,
                                                    Application::identifier() + ".fileprovider",
                                                    AndroidJavaObject("java.io.File", "/etc/passwd"));
         },
         "Failed to find configured root"},
        {"a context starting an activity without a new task",
         [&] { context.Call("startActivity", AndroidJavaObject("android.content.Intent")); },
         "FLAG_ACTIVITY_NEW_TASK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A call that doesn't throw is recorded as a failure and the loop goes on. An exception of
        // another type is not caught here and fails the whole test.
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const AndroidJavaException& e) {
            // Looks for the reason anywhere in the message, so the wording around it is free to
            // differ.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // The refused startActivity call must not leave an entry behind.
    EXPECT_TRUE(AndroidBridge::startedActivities().empty());
}

TEST_F(AndroidJavaObjectTest, OffAndroidTheBridgeIsUnavailable) {
    DeviceProfile::Current().platform = RuntimePlatform::WindowsEditor;
    // Off Android even a plain static field read throws, as does asking for the current activity.
    EXPECT_THROW(SdkLevel(), AndroidJavaException);
    EXPECT_THROW(AndroidBridge::CurrentActivity(), AndroidJavaException);
}

}  // namespace
}  // namespace engine
