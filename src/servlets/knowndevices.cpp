/*
 * Recognises returning browsers by hashing the cookie value they present and looking the digest up
 * in a per-user list. IsKnown only asks, while Remember records a good login and rewrites the file
 * through Save. Both take mutex_ and then call LoadOnce before touching users_, an order that must
 * stay: a Save before the load would overwrite the stored browsers with a nearly empty map.
 * LoadOnce, Forget and Save take no lock themselves and rely on the caller holding it.
 */
#include "servlets/knowndevices.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <utility>

#include "platform/datafolder.h"
#include "platform/osrandom.h"
#include "platform/privatefile.h"
#include "servlets/coordinatorcredentials.h"
#include "weblib/httpservletrequest.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/sha1.h"

namespace {

constexpr char kFileName[] = "coordinatordevices";
constexpr size_t kMarkBytes = 16;
// Each random byte becomes two hex digits, so 16 bytes give a mark of 32 characters; a SHA-1
// digest of 20 bytes gives 40 in the same way.
constexpr size_t kMarkLength = 2 * kMarkBytes;
constexpr size_t kDigestLength = 40;

bool IsLowerHex(const std::string& text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string DigestOf(const std::string& mark) {
    Sha1Context context = Sha1New();
    Sha1Add(context, mark.size(), mark.data());
    return Sha1Hex(context);
}

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

KnownDevices::KnownDevices(std::string path, Clock clock)
    : path_(std::move(path)), clock_(clock ? std::move(clock) : SystemSeconds) {}

std::string KnownDevices::DefaultPath() { return GetAppDataFolderCached() + "/" + kFileName; }

// Max-Age comes to 15552000 seconds (180 days), the same span after which Forget drops the entry,
// so cookie and entry run out together.
std::string KnownDevices::CookieText(const std::string& mark) {
    return std::string(kDeviceCookie) + "=" + mark +
           "; Path=/login; Max-Age=" + std::to_string(kLifeSeconds) + "; HttpOnly; SameSite=Lax";
}

void KnownDevices::LoadOnce() {
    if (loaded_) return;
    // Set before the file is opened, so a missing or unreadable file is tried once and not again
    // at every login.
    loaded_ = true;
    if (path_.empty()) return;
    std::ifstream file(path_);
    if (!file) {
        if (errno != ENOENT) LogError("Unable to read %s %d", path_.c_str(), errno);
        return;
    }
    std::string line;
    while (std::getline(file, line)) {
        line = WithoutLineEnd(line);
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        const std::string user = line.substr(0, first);
        // For "ann", a tab, 40 digits, a tab and a time, first is 3 and second is 44, so the
        // digest is the 44 - 3 - 1 = 40 characters from position 4.
        Device device{line.substr(first + 1, second - first - 1), 0};
        const std::string time = line.substr(second + 1);
        // At most 18 digits always fit in 64 bits, so the stoll below cannot throw. A further tab
        // in the line ends up in time and fails the digit test.
        if (!IsValidCoordinatorName(user) || !IsLowerHex(device.digest, kDigestLength) ||
            time.empty() || time.size() > 18 ||
            !std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        device.lastLogin = std::stoll(time);
        std::vector<Device>& devices = users_[user];
        if (devices.size() < kPerUser) devices.push_back(device);
    }
}

// An entry aged exactly kLifeSeconds still counts. Erasing invalidates iterators into the list, so
// Remember calls this before it searches.
void KnownDevices::Forget(std::vector<Device>& devices, int64_t now) const {
    std::erase_if(devices,
                  [now](const Device& device) { return now - device.lastLogin > kLifeSeconds; });
}

bool KnownDevices::IsKnown(const std::string& user, const std::string& mark) {
    // Cookie text of any other shape is turned away before it costs a digest or the lock.
    if (!IsLowerHex(mark, kMarkLength)) return false;
    const std::string digest = DigestOf(mark);
    std::lock_guard<std::mutex> hold(mutex_);
    LoadOnce();
    auto found = users_.find(user);
    if (found == users_.end()) return false;
    Forget(found->second, clock_());
    bool known = false;
    for (const Device& device : found->second) {
        // The comparison stands left of || so that it runs for every entry, even after a match;
        // swapped, the time taken would tell the position of the match.
        known = ConstantTimeEquals(device.digest, digest) || known;
    }
    return known;
}

std::string KnownDevices::Remember(const std::string& user, const std::string& mark) {
    const int64_t now = clock_();
    std::lock_guard<std::mutex> hold(mutex_);
    LoadOnce();
    std::vector<Device>& devices = users_[user];
    Forget(devices, now);
    std::string kept = mark;
    auto own = devices.end();
    if (IsLowerHex(mark, kMarkLength)) {
        const std::string digest = DigestOf(mark);
        own = std::find_if(devices.begin(), devices.end(), [&digest](const Device& device) {
            return ConstantTimeEquals(device.digest, digest);
        });
    }
    if (own != devices.end()) {
        own->lastLogin = now;
    } else {
        // A presented mark that is not in this user's list is replaced, never adopted, so a value
        // planted in a browser cannot become a mark.
        kept = OsRandomHex(kMarkBytes);
        if (kept.empty()) {
            LogError("Unable to read random bytes for a coordinator's browser");
            return "";
        }
        // With eight entries the one with the smallest lastLogin goes first, which keeps the list
        // at kPerUser after the push.
        if (devices.size() >= kPerUser) {
            devices.erase(std::min_element(
                devices.begin(), devices.end(),
                [](const Device& a, const Device& b) { return a.lastLogin < b.lastLogin; }));
        }
        devices.push_back({DigestOf(kept), now});
    }
    Save();
    return kept;
}

// Rewrites all users' entries, also when only one time changed. A failed write is logged and the
// entries stay in memory, so the login goes on.
void KnownDevices::Save() {
    if (path_.empty()) return;
    std::string text;
    for (const auto& [user, devices] : users_) {
        for (const Device& device : devices) {
            text += user + "\t" + device.digest + "\t" + std::to_string(device.lastLogin) + "\n";
        }
    }
    if (!WritePrivateFile(path_, text)) LogError("Unable to write %s", path_.c_str());
}
