#pragma once
#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

struct JavaObjectState;
using JavaHandle = std::shared_ptr<JavaObjectState>;
// A Java value crossing the bridge; monostate is Java's null.
using JavaValue = std::variant<std::monostate, bool, int, long long, float, double, std::string, JavaHandle>;

// What Java would throw (ClassNotFoundException, NoSuchMethodError, IllegalArgumentException,
// ...), with Java's class name leading the message. The bridge reports failures this way
// because Java code paths are written as guarded blocks around a run of calls.
class AndroidJavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reference to a Java object of the simulated Android world (AndroidBridge.h lists what it
// knows). Copies refer to the same object. Every operation needs the profile's platform to be
// Android and throws AndroidJavaException otherwise, as the bridge exists only there.
//
//     AndroidJavaClass intentClass("android.content.Intent");
//     AndroidJavaObject intent("android.content.Intent", intentClass.GetStatic<std::string>("ACTION_VIEW"));
//     intent.Call<AndroidJavaObject>("addFlags", intentClass.GetStatic<int>("FLAG_ACTIVITY_NEW_TASK"));
//     AndroidBridge::CurrentActivity().Call("startActivity", intent);
class AndroidJavaObject {
public:
    AndroidJavaObject() = default;  // null

    template <class... Args>
    explicit AndroidJavaObject(std::string_view className, const Args&... args)
        : m_handle(Construct(className, {ToJava(args)...})) {}

    template <class R = void, class... Args>
    R Call(std::string_view method, const Args&... args) const {
        return FromJava<R>(Invoke(method, {ToJava(args)...}, false));
    }
    template <class R = void, class... Args>
    R CallStatic(std::string_view method, const Args&... args) const {
        return FromJava<R>(Invoke(method, {ToJava(args)...}, true));
    }
    template <class T>
    T GetStatic(std::string_view field) const {
        return FromJava<T>(ReadStatic(field));
    }

    std::string GetClassName() const;
    explicit operator bool() const { return m_handle != nullptr; }
    bool operator==(const AndroidJavaObject& o) const { return m_handle == o.m_handle; }

    const JavaHandle& handle() const { return m_handle; }
    static AndroidJavaObject FromHandle(JavaHandle handle);

protected:
    struct ClassTag {};
    AndroidJavaObject(ClassTag, std::string_view className);

private:
    static JavaHandle Construct(std::string_view className, std::vector<JavaValue> args);
    JavaValue Invoke(std::string_view method, std::vector<JavaValue> args, bool isStatic) const;
    JavaValue ReadStatic(std::string_view field) const;
    [[noreturn]] static void ThrowWrongType(std::string_view wanted, const JavaValue& got);

    static JavaValue ToJava(bool v) { return v; }
    template <std::integral T>
    static JavaValue ToJava(T v) {
        if constexpr (sizeof(T) <= sizeof(int))
            return static_cast<int>(v);
        else
            return static_cast<long long>(v);
    }
    static JavaValue ToJava(float v) { return v; }
    static JavaValue ToJava(double v) { return v; }
    static JavaValue ToJava(const char* v) { return std::string(v); }
    static JavaValue ToJava(std::string_view v) { return std::string(v); }
    static JavaValue ToJava(const std::string& v) { return v; }
    static JavaValue ToJava(const AndroidJavaObject& v) { return v.m_handle; }
    static JavaValue ToJava(std::nullptr_t) { return std::monostate{}; }

    template <class R>
    static R FromJava(JavaValue v) {
        if constexpr (std::is_void_v<R>) {
            return;
        } else if constexpr (std::is_same_v<R, AndroidJavaObject>) {
            if (std::holds_alternative<std::monostate>(v)) return AndroidJavaObject();
            if (auto* h = std::get_if<JavaHandle>(&v)) return FromHandle(*h);
            ThrowWrongType("an object", v);
        } else if constexpr (std::is_same_v<R, std::string>) {
            if (std::holds_alternative<std::monostate>(v)) return std::string();
            if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
            ThrowWrongType("a String", v);
        } else if constexpr (std::is_same_v<R, long long>) {
            if (auto* i = std::get_if<int>(&v)) return *i;
            if (auto* l = std::get_if<long long>(&v)) return *l;
            ThrowWrongType("a long", v);
        } else if constexpr (std::is_same_v<R, double>) {
            if (auto* f = std::get_if<float>(&v)) return *f;
            if (auto* d = std::get_if<double>(&v)) return *d;
            ThrowWrongType("a double", v);
        } else {
            static_assert(std::is_same_v<R, bool> || std::is_same_v<R, int> || std::is_same_v<R, float>,
                          "the bridge returns void, bool, int, long long, float, double, std::string or "
                          "AndroidJavaObject");
            if (auto* x = std::get_if<R>(&v)) return *x;
            ThrowWrongType(std::is_same_v<R, bool>  ? "a boolean"
                           : std::is_same_v<R, int> ? "an int"
                                                    : "a float",
                           v);
        }
    }

    JavaHandle m_handle;
};

// A Java class, for its static fields and methods.
class AndroidJavaClass : public AndroidJavaObject {
public:
    explicit AndroidJavaClass(std::string_view className) : AndroidJavaObject(ClassTag{}, className) {}
};

}  // namespace engine
