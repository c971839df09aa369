/*
 * Builds a device profile from JSON text and holds the one the program currently runs with.
 * FromFile loads the bytes and hands them to FromJson, which parses them, fills a default profile
 * through a Reader and returns either that profile or a failure message; Current() is not touched,
 * so putting a loaded profile in force is up to the caller. The Reader methods share one path,
 * Read, which remembers the first bad member and skips later ones, so FromJson needs a single
 * check after the last read.
 */
#include "engine/device/DeviceProfile.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

namespace engine {

namespace json = boost::json;

namespace {

// Each reader leaves the target alone when the member is absent and fails with the member's
// name when it has the wrong kind of value.
class Reader {
public:
    // Holds a reference, so the JSON object must outlive the reader; in FromJson the root value
    // does.
    explicit Reader(const json::object& o) : m_object(o) {}

    bool Text(std::string_view name, std::string& out) {
        return Read(name, [&](const json::value& v) {
            if (!v.is_string()) return false;
            out = std::string(v.get_string());
            return true;
        });
    }
    bool Int(std::string_view name, int& out) {
        return Read(name, [&](const json::value& v) {
            // Numbers written with a fraction or exponent parse as doubles and are refused: 1080
            // is accepted, 1080.0 is not.
            if (!v.is_int64() && !v.is_uint64()) return false;
            auto n = v.to_number<int64_t>();
            // Checked while still 64 bits wide: 3000000000 does not fit the int target, so it is
            // refused rather than cut down.
            if (n < INT32_MIN || n > INT32_MAX) return false;
            out = static_cast<int>(n);
            return true;
        });
    }
    // Into a bool, or an optional one that stays empty when the member is missing.
    template <class Out>
    bool Bool(std::string_view name, Out& out) {
        return Read(name, [&](const json::value& v) {
            if (!v.is_bool()) return false;
            out = v.get_bool();
            return true;
        });
    }
    template <class E, class Parse>
    bool Enum(std::string_view name, E& out, Parse parse) {
        return Read(name, [&](const json::value& v) {
            if (!v.is_string()) return false;
            auto e = parse(std::string_view(v.get_string()));
            if (!e) return false;
            out = *e;
            return true;
        });
    }
    bool Location(std::string_view name, std::optional<LocationInfo>& out) {
        return Read(name, [&](const json::value& v) {
            // An explicit null clears the location, whereas a missing member keeps the default.
            if (v.is_null()) {
                out.reset();
                return true;
            }
            if (!v.is_object()) return false;
            LocationInfo fix;
            for (const auto& [key, member] : v.get_object()) {
                // Every member must be a number, even one whose name is not known and is then
                // ignored. Members left out keep LocationInfo's own defaults, and the target is
                // assigned only after the whole object has passed.
                if (!member.is_number()) return false;
                double d = member.to_number<double>();
                if (key == "latitude")
                    fix.latitude = static_cast<float>(d);
                else if (key == "longitude")
                    fix.longitude = static_cast<float>(d);
                else if (key == "altitude")
                    fix.altitude = static_cast<float>(d);
                else if (key == "horizontalAccuracy")
                    fix.horizontalAccuracy = static_cast<float>(d);
                else if (key == "verticalAccuracy")
                    fix.verticalAccuracy = static_cast<float>(d);
                else if (key == "timestamp")
                    fix.timestamp = d;
            }
            out = fix;
            return true;
        });
    }
    bool Culture(std::string_view name, CultureInfo& out) {
        return Read(name, [&](const json::value& v) {
            // A string picks a ready-made culture, with only the empty name and "en-US" accepted;
            // an object starts from the invariant culture and overrides the fields it names.
            if (v.is_string()) {
                const std::string known(v.get_string());
                if (!known.empty() && known != "en-US") return false;
                out = CultureInfo::GetCultureInfo(known);
                return true;
            }
            if (!v.is_object()) return false;
            CultureInfo culture = CultureInfo::InvariantCulture();
            // Maps each JSON member to the string it sets inside the local culture; the pointers
            // are used only before culture is moved out.
            const std::pair<std::string_view, std::string*> texts[] = {
                {"name", &culture.Name},
                {"decimalSeparator", &culture.NumberDecimalSeparator},
                {"groupSeparator", &culture.NumberGroupSeparator},
                {"dateSeparator", &culture.DateSeparator},
                {"timeSeparator", &culture.TimeSeparator},
                {"amDesignator", &culture.AMDesignator},
                {"pmDesignator", &culture.PMDesignator},
            };
            for (const auto& field : v.get_object()) {
                auto text = std::find_if(std::begin(texts), std::end(texts),
                                         [&](const auto& entry) { return entry.first == field.key(); });
                // Stricter than Location: an unlisted name fails the whole culture, so a misspelt
                // separator is reported.
                if (text == std::end(texts) || !field.value().is_string()) return false;
                *text->second = std::string(field.value().get_string());
            }
            // Numbers could not be read back with one separator for both.
            if (culture.NumberDecimalSeparator.empty() ||
                culture.NumberDecimalSeparator == culture.NumberGroupSeparator)
                return false;
            out = std::move(culture);
            return true;
        });
    }
    bool TextList(std::string_view name, std::optional<std::vector<std::string>>& out) {
        return Read(name, [&](const json::value& v) {
            // An explicit null empties the optional, while [] stores a present list with no
            // entries, so the two stay distinct.
            if (v.is_null()) {
                out.reset();
                return true;
            }
            if (!v.is_array()) return false;
            std::vector<std::string> list;
            for (const auto& item : v.get_array()) {
                if (!item.is_string()) return false;
                list.emplace_back(item.get_string());
            }
            out = std::move(list);
            return true;
        });
    }

    const std::string& failedMember() const { return m_failed; }

private:
    template <class F>
    bool Read(std::string_view name, F&& apply) {
        // After one failure nothing more is read, which keeps failedMember() at the first bad
        // member in call order. With both screenWidth and version wrong, the message names
        // screenWidth, as FromJson reads it first.
        if (!m_failed.empty()) return false;
        auto it = m_object.find(name);
        if (it == m_object.end()) return true;
        if (apply(it->value())) return true;
        m_failed = std::string(name);
        return false;
    }

    const json::object& m_object;
    std::string m_failed;
};

}  // namespace

const char* DeviceProfile::BuildVersion() {
    return BRIVANE_VERSION;
}

// Constructed on the first call and shared from then on; the reference is mutable, and
// Application::reduceMotion writes through it.
DeviceProfile& DeviceProfile::Current() {
    static DeviceProfile profile;
    return profile;
}

Result<DeviceProfile> DeviceProfile::FromJson(std::string_view text) {
    boost::system::error_code ec;
    json::value root = json::parse(text, ec);
    if (ec) return Failure("device profile is not JSON: " + ec.message());
    if (!root.is_object()) return Failure("device profile is not a JSON object");

    DeviceProfile p;
    Reader r(root.get_object());
    // The return values can be dropped because the reader keeps the failure itself. Names not
    // looked up here are ignored without an error.
    r.Enum("platform", p.platform, ParseRuntimePlatform);
    r.Int("screenWidth", p.screenWidth);
    r.Int("screenHeight", p.screenHeight);
    r.Enum("orientation", p.orientation, ParseScreenOrientation);
    r.Text("version", p.version);
    r.Text("identifier", p.identifier);
    r.Text("installerName", p.installerName);
    r.Int("apiLevel", p.apiLevel);
    r.Enum("internetReachability", p.internetReachability, ParseNetworkReachability);
    r.Text("deviceModel", p.deviceModel);
    r.Text("deviceName", p.deviceName);
    r.Text("operatingSystem", p.operatingSystem);
    r.Text("deviceUniqueIdentifier", p.deviceUniqueIdentifier);
    r.Location("location", p.location);
    r.TextList("hostAddresses", p.hostAddresses);
    r.Text("persistentDataPath", p.persistentDataPath);
    r.Text("temporaryCachePath", p.temporaryCachePath);
    r.Text("downloadsPath", p.downloadsPath);
    r.Bool("allowOpenURL", p.allowOpenURL);
    r.Bool("reduceMotion", p.reduceMotion);
    r.Culture("culture", p.culture);
    if (!r.failedMember().empty())
        return Failure("device profile member \"" + r.failedMember() + "\" has a wrong value");
    // Int accepts negative numbers and zero, so a width of 0 or -1 gets this far and is refused
    // here.
    if (p.screenWidth <= 0 || p.screenHeight <= 0)
        return Failure("device profile screen size must be positive");
    return p;
}

Result<DeviceProfile> DeviceProfile::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure("cannot read device profile " + path);
    std::ostringstream text;
    // An empty file leaves the text empty, and FromJson then fails it as not JSON.
    text << in.rdbuf();
    return FromJson(text.str());
}

}  // namespace engine
