#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/device/AndroidJavaObject.h"

namespace engine {

// An intent as startActivity received it.
struct AndroidIntent {
    std::string action;
    std::string data;  // the data address, e.g. "file:///..." or "content://<authority>/files/..."
    std::string type;
    int flags = 0;
    std::string packageName;                                  // from setClassName or setPackage
    std::string className;                                    // from setClassName
    std::vector<std::pair<std::string, std::string>> extras;  // putExtra, values as text
    bool operator==(const AndroidIntent&) const = default;
};

// The simulated Android side of the Java bridge. It knows these classes:
//   android.os.Build$VERSION      static SDK_INT (the profile's API level)
//   android.content.Intent        new Intent(), (action), (action, uri); statics ACTION_VIEW,
//                                 ACTION_SEND, FLAG_ACTIVITY_NEW_TASK, FLAG_GRANT_READ_URI_PERMISSION,
//                                 EXTRA_TEXT, EXTRA_SUBJECT, EXTRA_STREAM, EXTRA_TITLE; setAction,
//                                 setData, setType, setDataAndType, addFlags, setFlags, setClassName,
//                                 setPackage, putExtra (each returns the intent), getAction,
//                                 getType, getFlags, getDataString
//   android.net.Uri               static parse(String), fromFile(File); toString, getScheme
//   java.io.File                  new File(path), (parent, child); getAbsolutePath, getPath,
//                                 getName, exists
//   androidx.core.content.FileProvider
//                                 static getUriForFile(context, authority, file): authority must be
//                                 the app identifier + ".fileprovider"; files under the data folder
//                                 map to content://<authority>/files/..., under the cache folder to
//                                 .../cache/...
//   the current activity          getApplicationContext, getPackageName, startActivity(intent)
// Anything else throws AndroidJavaException the way Java would.
class AndroidBridge {
public:
    static AndroidJavaObject CurrentActivity();
    static const std::vector<AndroidIntent>& startedActivities();
    static void ClearRecords();
};

}  // namespace engine
