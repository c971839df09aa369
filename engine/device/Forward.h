/*
 * Lets headers name the device types by pointer or reference without including their definitions;
 * using their members still needs the defining header.
 */
#pragma once

namespace engine {

struct DeviceProfile;
struct LocationInfo;
struct IPAddress;
struct AndroidIntent;
struct ShareRequest;
struct SavedShare;
class Clipboard;
class Application;
class SystemInfo;
class Screen;
class LocationService;
class Dns;
class File;
class Directory;
class Path;
class AndroidJavaObject;
class AndroidJavaClass;
class AndroidBridge;
class PushMessaging;
class FB;
struct LoginResult;
struct GraphResult;
class NativeShare;
class AudioSource;

}  // namespace engine
