/*
 * Answers Java bridge calls from a table of simulated classes instead of a Java virtual machine.
 * The table is built on the first lookup; constructing, invoking and reading a static each find
 * the class by name and run the stored function, which checks its arguments through a small
 * reader. An object is shared state whose class name selects its methods, so copies of a handle
 * see each other's changes. Unknown names and the mismatches that reader finds surface as
 * AndroidJavaException with a Java-style message.
 */
#include "engine/device/AndroidJavaObject.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>
#include <filesystem>
#include <functional>
#include <map>

#include "engine/device/AndroidJavaState.h"
#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"

namespace engine {

namespace {

using Args = std::vector<JavaValue>;
using Constructor = std::function<void(JavaObjectState&, const Args&)>;
using Method = std::function<JavaValue(const JavaHandle& self, const Args&)>;
using StaticMethod = std::function<JavaValue(const Args&)>;
using StaticField = std::function<JavaValue()>;

// The behaviour of one class, keyed by member name alone. Overloads therefore share one entry, and
// the stored function tells them apart by argument count. The transparent comparator lets a
// string_view be looked up without building a string.
struct ClassSim {
    Constructor construct;  // empty: Java code cannot instantiate it through the bridge
    std::map<std::string, StaticField, std::less<>> statics;
    std::map<std::string, StaticMethod, std::less<>> staticMethods;
    std::map<std::string, Method, std::less<>> methods;
};

constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kUri = "android.net.Uri";
constexpr const char* kFile = "java.io.File";
constexpr int kFlagActivityNewTask = 0x10000000;

// Names a value's type for error messages. Both an empty variant and an empty handle read as
// "null", so a message can be built for arguments that hold no object.
std::string TypeName(const JavaValue& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(int) const { return "int"; }
        std::string operator()(long long) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "java.lang.String"; }
        std::string operator()(const JavaHandle& h) const { return h ? h->className : "null"; }
    };
    return std::visit(Visitor{}, v);
}

// Reads the arguments of one call; a mismatch is what Java reports for a missing overload.
class Params {
public:
    Params(std::string_view cls, std::string_view method, const Args& args)
        : m_cls(cls), m_method(method), m_args(args) {}

    size_t size() const { return m_args.size(); }
    void Arity(size_t n) const {
        if (m_args.size() != n) Mismatch();
    }
    const JavaValue& Value(size_t i) const { return m_args.at(i); }
    // Java null becomes an empty string here, so setType with null empties the type instead of
    // throwing. Any other kind that is not a string counts as a missing overload.
    std::string Text(size_t i) const {
        if (auto* s = std::get_if<std::string>(&m_args.at(i))) return *s;
        if (std::holds_alternative<std::monostate>(m_args.at(i))) return {};
        Mismatch();
    }
    // Only an exact int is accepted: a long or a bool is a mismatch and is not converted.
    int Int(size_t i) const {
        if (auto* n = std::get_if<int>(&m_args.at(i))) return *n;
        Mismatch();
    }
    // An object of one of the given classes; Java null is a NullPointerException.
    JavaObjectState& Object(size_t i, std::initializer_list<std::string_view> classes) const {
        const JavaValue& v = m_args.at(i);
        if (std::holds_alternative<std::monostate>(v))
            throw AndroidJavaException("java.lang.NullPointerException: argument " + std::to_string(i + 1) +
                                       " of " + std::string(m_method) + " is null");
        // A class reference carries the same class name as an instance, so the isClass test is
        // what keeps it from passing as an object of that class.
        if (auto* h = std::get_if<JavaHandle>(&v); h && *h && !(*h)->isClass)
            for (auto c : classes)
                if ((*h)->className == c) return **h;
        Mismatch();
    }
    // Lists the types of the actual arguments, so setFlags called with a string reports
    // "android.content.Intent.setFlags(java.lang.String)". It never returns, which lets the
    // readers above end with it without a return value.
    [[noreturn]] void Mismatch() const {
        std::string sig;
        for (const auto& a : m_args) sig += (sig.empty() ? "" : ", ") + TypeName(a);
        throw AndroidJavaException("java.lang.NoSuchMethodError: no method " + std::string(m_cls) + "." +
                                   std::string(m_method) + "(" + sig + ")");
    }

private:
    // These refer to the caller's names and argument list without copying them, so a Params must
    // not outlive the call it reads.
    std::string_view m_cls, m_method;
    const Args& m_args;
};

JavaHandle NewObject(std::string className) {
    auto h = std::make_shared<JavaObjectState>();
    h->className = std::move(className);
    return h;
}

JavaHandle NewUri(std::string address) {
    auto h = NewObject(kUri);
    h->text = std::move(address);
    return h;
}

// Percent-encodes everything but unreserved characters and the slash, which has to survive as the
// separator: "a b/c.txt" becomes "a%20b/c.txt".
std::string EncodePath(std::string_view path) {
    return boost::urls::encode(path, boost::urls::unreserved_chars + '/');
}

// A relative path is resolved against the root directory, not against the working directory of the
// process.
std::string AbsolutePath(const std::string& path) {
    return path.starts_with('/') ? path : Path::Combine("/", path);
}

// One context is shared by all callers. Its class differs from the activity's, and StartActivity
// relies on that difference to decide whether the new-task flag is required.
JavaHandle ApplicationContext() {
    static JavaHandle s_context = NewObject(kContextClass);
    return s_context;
}

// An object contributes its text, which is the address for a Uri and the path for a File; null
// becomes empty text.
std::string ExtraText(const JavaValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* h = std::get_if<JavaHandle>(&v); h && *h) return (*h)->text;
    return {};
}

// A FileProvider configured for the app's two folders, the way the package's manifest
// declares it: the data folder as "files" and the cache folder as "cache".
JavaValue GetUriForFile(const Args& args) {
    Params p("androidx.core.content.FileProvider", "getUriForFile", args);
    p.Arity(3);
    // The context is only checked for its class and for null; its state plays no part in the
    // result.
    p.Object(0, {kActivityClass, kContextClass});
    std::string authority = p.Text(1);
    std::string path = AbsolutePath(p.Object(2, {kFile}).text);
    if (authority != Application::identifier() + ".fileprovider")
        throw AndroidJavaException(
            "java.lang.IllegalArgumentException: Couldn't find meta-data for provider with authority " +
            authority);
    namespace fs = std::filesystem;
    // Normalising resolves ".." before the folders are compared, so "/app/files/../x" is seen as
    // "/app/x" and does not count as inside "/app/files". It works on the text alone, so the file
    // need not exist.
    std::string normal = fs::path(path).lexically_normal().string();
    // The folders are tried in this order, so if the cache folder lay inside the data folder, its
    // files would be mapped under "files".
    for (auto [root, folder] : {std::pair{"files", Application::persistentDataPath()},
                                std::pair{"cache", Application::temporaryCachePath()}}) {
        std::string prefix = fs::path(folder).lexically_normal().string();
        // The closing slash stops "/app/files" from matching "/app/files2/a.txt". It also makes
        // the remainder start without a slash, as the address built below already adds one.
        if (!prefix.ends_with('/')) prefix += '/';
        if (normal.starts_with(prefix))
            return NewUri("content://" + authority + "/" + root + "/" +
                          EncodePath(normal.substr(prefix.size())));
    }
    throw AndroidJavaException(
        "java.lang.IllegalArgumentException: Failed to find configured root that contains " + normal);
}

JavaValue StartActivity(const JavaHandle& self, const Args& args) {
    Params p(self->className, "startActivity", args);
    p.Arity(1);
    // This refers to the state of the caller's intent object. Recording stores a copy, so later
    // setter calls on that object do not alter the record.
    const AndroidIntent& intent = p.Object(0, {kIntent}).intent;
    // An activity may start another one without the flag, while the application context must have
    // that bit set among the intent's flags.
    if (self->className != kActivityClass && !(intent.flags & kFlagActivityNewTask))
        throw AndroidJavaException(
            "android.util.AndroidRuntimeException: Calling startActivity() from outside of an Activity "
            "context "
            "requires the FLAG_ACTIVITY_NEW_TASK flag.");
    RecordStartedActivity(intent);
    return {};
}

std::map<std::string, ClassSim, std::less<>> BuildWorld() {
    std::map<std::string, ClassSim, std::less<>> world;

    world["android.os.Build$VERSION"].statics = {
        {"SDK_INT", [] { return JavaValue(DeviceProfile::Current().apiLevel); }},
    };

    // Intent setters return the intent itself, as Java's builder-style setters do.
    auto setter = [](std::string_view name, size_t arity,
                     std::function<void(AndroidIntent&, const Params&)> apply) {
        // The name is captured as a view, which is valid because every caller below passes a
        // string literal that lives as long as the program. A setter added with a temporary string
        // would leave the view dangling.
        return std::pair{std::string(name),
                         Method([name, arity, apply](const JavaHandle& self, const Args& args) {
                             Params p(kIntent, name, args);
                             p.Arity(arity);
                             apply(self->intent, p);
                             // Returning the same handle, not a copy of the state, makes chained
                             // calls all change one intent.
                             return JavaValue(self);
                         })};
    };
    // Takes the address from a Uri object; a plain string in its place is a mismatch, as the Java
    // methods have no such overload.
    auto uriText = [](const Params& p, size_t i) { return p.Object(i, {kUri}).text; };
    ClassSim& intent = world[kIntent];
    intent.construct = [uriText](JavaObjectState& self, const Args& args) {
        Params p(kIntent, "<init>", args);
        if (p.size() > 2) p.Mismatch();
        // The two-argument form sets the action here as well and then adds the data, while no
        // arguments leave both empty.
        if (p.size() >= 1) self.intent.action = p.Text(0);
        if (p.size() == 2) self.intent.data = uriText(p, 1);
    };
    // Wraps a literal in a function because statics are stored as functions that produce their
    // value on each read.
    auto text = [](const char* s) { return StaticField([s] { return JavaValue(std::string(s)); }); };
    intent.statics = {
        {"ACTION_VIEW", text("android.intent.action.VIEW")},
        {"ACTION_SEND", text("android.intent.action.SEND")},
        {"EXTRA_TEXT", text("android.intent.extra.TEXT")},
        {"EXTRA_SUBJECT", text("android.intent.extra.SUBJECT")},
        {"EXTRA_STREAM", text("android.intent.extra.STREAM")},
        {"EXTRA_TITLE", text("android.intent.extra.TITLE")},
        {"FLAG_ACTIVITY_NEW_TASK", [] { return JavaValue(kFlagActivityNewTask); }},
        {"FLAG_GRANT_READ_URI_PERMISSION", [] { return JavaValue(0x00000001); }},
    };
    intent.methods = {
        setter("setAction", 1, [](AndroidIntent& i, const Params& p) { i.action = p.Text(0); }),
        setter("setData", 1, [uriText](AndroidIntent& i, const Params& p) { i.data = uriText(p, 0); }),
        setter("setType", 1, [](AndroidIntent& i, const Params& p) { i.type = p.Text(0); }),
        setter("setDataAndType", 2,
               [uriText](AndroidIntent& i, const Params& p) {
                   i.data = uriText(p, 0);
                   i.type = p.Text(1);
               }),
        setter("addFlags", 1, [](AndroidIntent& i, const Params& p) { i.flags |= p.Int(0); }),
        setter("setFlags", 1, [](AndroidIntent& i, const Params& p) { i.flags = p.Int(0); }),
        setter("setClassName", 2,
               [](AndroidIntent& i, const Params& p) {
                   i.packageName = p.Text(0);
                   i.className = p.Text(1);
               }),
        setter("setPackage", 1, [](AndroidIntent& i, const Params& p) { i.packageName = p.Text(0); }),
        setter("putExtra", 2,
               [](AndroidIntent& i, const Params& p) {
                   // The value is taken unchecked because an extra may be text, a number, a
                   // boolean or an object, whereas the key has to be text.
                   i.extras.emplace_back(p.Text(0), ExtraText(p.Value(1)));
               }),
        {"getAction", [](const JavaHandle& self, const Args&) { return JavaValue(self->intent.action); }},
        {"getType", [](const JavaHandle& self, const Args&) { return JavaValue(self->intent.type); }},
        {"getFlags", [](const JavaHandle& self, const Args&) { return JavaValue(self->intent.flags); }},
        {"getDataString", [](const JavaHandle& self, const Args&) { return JavaValue(self->intent.data); }},
    };

    ClassSim& uri = world[kUri];
    uri.staticMethods = {
        {"parse",
         [](const Args& args) {
             Params p(kUri, "parse", args);
             p.Arity(1);
             // The address is kept exactly as given, without encoding or validation, unlike
             // fromFile, which starts from a raw path and must encode it.
             return JavaValue(NewUri(p.Text(0)));
         }},
        {"fromFile",
         [](const Args& args) {
             Params p(kUri, "fromFile", args);
             p.Arity(1);
             return JavaValue(NewUri("file://" + EncodePath(AbsolutePath(p.Object(0, {kFile}).text))));
         }},
    };
    uri.methods = {
        {"toString", [](const JavaHandle& self, const Args&) { return JavaValue(self->text); }},
        {"getScheme",
         [](const JavaHandle& self, const Args&) {
             auto colon = self->text.find(':');
             return colon == std::string::npos ? JavaValue() : JavaValue(self->text.substr(0, colon));
         }},
    };

    ClassSim& file = world[kFile];
    file.construct = [](JavaObjectState& self, const Args& args) {
        Params p(kFile, "<init>", args);
        if (p.size() == 1)
            self.text = p.Text(0);
        else if (p.size() == 2)
            self.text = Path::Combine(p.Text(0), p.Text(1));
        else
            p.Mismatch();
    };
    file.methods = {
        {"getAbsolutePath",
         [](const JavaHandle& self, const Args&) { return JavaValue(AbsolutePath(self->text)); }},
        {"getPath", [](const JavaHandle& self, const Args&) { return JavaValue(self->text); }},
        {"getName",
         [](const JavaHandle& self, const Args&) { return JavaValue(Path::GetFileName(self->text)); }},
        {"exists",
         [](const JavaHandle& self, const Args&) {
             // Java's exists is true for directories too, so both kinds are asked.
             return JavaValue(File::Exists(self->text) || Directory::Exists(self->text));
         }},
    };

    world["androidx.core.content.FileProvider"].staticMethods = {{"getUriForFile", GetUriForFile}};

    // The activity and the application context share these methods; startActivity tells them apart
    // by the class name of the object it is called on.
    std::map<std::string, Method, std::less<>> contextMethods = {
        {"getApplicationContext",
         [](const JavaHandle&, const Args&) { return JavaValue(ApplicationContext()); }},
        {"getPackageName",
         [](const JavaHandle&, const Args&) { return JavaValue(Application::identifier()); }},
        {"startActivity", StartActivity},
    };
    world[kActivityClass].methods = contextMethods;
    world[kContextClass].methods = contextMethods;
    return world;
}

// The table is constant after its first use, so the returned reference stays valid for later
// calls. An unknown name throws, which spares the callers a null check.
const ClassSim& FindClass(std::string_view name) {
    static const auto world = BuildWorld();
    auto it = world.find(name);
    if (it == world.end())
        throw AndroidJavaException("java.lang.ClassNotFoundException: " + std::string(name));
    return it->second;
}

}  // namespace

AndroidJavaObject::AndroidJavaObject(ClassTag, std::string_view className) {
    RequireAndroid();
    // Called only for its exception, so that an unknown class fails here and not at the first use
    // of the reference.
    FindClass(className);
    m_handle = NewObject(std::string(className));
    m_handle->isClass = true;
}

// Wraps an existing state without a platform check or a class lookup. An empty handle is accepted,
// and the resulting object throws Java's null pointer error once it is used.
AndroidJavaObject AndroidJavaObject::FromHandle(JavaHandle handle) {
    AndroidJavaObject o;
    o.m_handle = std::move(handle);
    return o;
}

std::string AndroidJavaObject::GetClassName() const {
    return m_handle ? m_handle->className : std::string();
}

JavaHandle AndroidJavaObject::Construct(std::string_view className, std::vector<JavaValue> args) {
    RequireAndroid();
    const ClassSim& cls = FindClass(className);
    // Classes that offer only static members, and the contexts, have no constructor function and
    // end here.
    if (!cls.construct)
        throw AndroidJavaException("java.lang.InstantiationException: " + std::string(className));
    auto h = NewObject(std::string(className));
    cls.construct(*h, args);
    return h;
}

JavaValue AndroidJavaObject::Invoke(std::string_view method, std::vector<JavaValue> args,
                                    bool isStatic) const {
    RequireAndroid();
    if (!m_handle)
        throw AndroidJavaException("java.lang.NullPointerException: Attempt to invoke method " +
                                   std::string(method) + " on a null object reference");
    const ClassSim& cls = FindClass(m_handle->className);
    // A static call works through a class reference or an instance, but an instance method needs
    // an instance. A name found only on the other side falls through and is reported as missing,
    // like an unknown one.
    if (isStatic) {
        if (auto it = cls.staticMethods.find(method); it != cls.staticMethods.end()) return it->second(args);
    } else if (!m_handle->isClass) {
        if (auto it = cls.methods.find(method); it != cls.methods.end()) return it->second(m_handle, args);
    }
    Params(m_handle->className, method, args).Mismatch();
}

JavaValue AndroidJavaObject::ReadStatic(std::string_view field) const {
    RequireAndroid();
    if (!m_handle)
        throw AndroidJavaException("java.lang.NullPointerException: static field of a null reference");
    const ClassSim& cls = FindClass(m_handle->className);
    // The stored function runs on every read, so SDK_INT follows the device profile that is
    // current at that moment.
    if (auto it = cls.statics.find(field); it != cls.statics.end()) return it->second();
    throw AndroidJavaException("java.lang.NoSuchFieldError: no static field " + std::string(field) +
                               " in class " + m_handle->className);
}

void AndroidJavaObject::ThrowWrongType(std::string_view wanted, const JavaValue& got) {
    throw AndroidJavaException("java.lang.ClassCastException: " + TypeName(got) + " cannot be read as " +
                               std::string(wanted));
}

}  // namespace engine
