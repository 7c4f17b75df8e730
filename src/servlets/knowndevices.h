#pragma once

// The browsers in which each coordinator has logged in before, so that guessing of her
// password from elsewhere does not hold her up there (loginthrottle.h).
//
// A good login gives the browser a mark: the cookie kDeviceCookie ("rhdevice", which the log
// never shows, weblib/logmask.h), whose value is 32 lower-case
// hex digits from the operating system's random source, sent back only to "/login" (the
// servlet sets it with CookieText). The server keeps no mark itself, only the SHA-1 of each
// (40 hex digits) with the user and the time of that browser's last good login, so that
// nobody who reads what it keeps can present a mark. A mark counts for the user it was given
// to only.
//
// Bounds: at most kPerUser browsers a user; a good login in a new browser pushes out the one
// whose last login is oldest. A browser without a good login for kLifeSeconds is forgotten.
//
// What is kept survives a restart when a file is given: one line per browser,
// "<user>\t<sha1 hex>\t<seconds since 1970 of its last good login>", written whole (mode 0600)
// after each good login. The file is read once, at the first use; lines that are not of that
// form are passed over. Without a file the browsers are kept in memory only.
//
// Threads: any thread; one lock guards what is kept and the file's writing.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "weblib/logmask.h"

class KnownDevices {
  public:
    static constexpr const char* kDeviceCookie = kBrowserMarkCookie;
    static constexpr size_t kPerUser = 8;
    static constexpr int64_t kLifeSeconds = 180LL * 24 * 3600;

    // Seconds since 1970; null uses the system's clock.
    using Clock = std::function<int64_t()>;
    // path "" keeps the browsers in memory only.
    explicit KnownDevices(std::string path, Clock clock = nullptr);

    // Whether mark is the mark of a browser where user logged in, not yet forgotten.
    bool IsKnown(const std::string& user, const std::string& mark);
    // A good login of user in the browser that presented mark ("" when it presented none): the
    // mark the browser is to keep, its own when it is one of the user's browsers, else a new
    // one. "" when no random bytes could be had (nothing is then kept).
    std::string Remember(const std::string& user, const std::string& mark);

    // The "Set-Cookie" text that gives a browser mark: kDeviceCookie=mark with Path=/login,
    // Max-Age kLifeSeconds, HttpOnly and SameSite=Lax.
    static std::string CookieText(const std::string& mark);

    // "<data folder>/coordinatordevices".
    static std::string DefaultPath();

  private:
    struct Device {
        std::string digest;  // SHA-1 hex of the mark
        int64_t lastLogin = 0;
    };

    void LoadOnce();
    // Drops the user's browsers that are forgotten by now.
    void Forget(std::vector<Device>& devices, int64_t now) const;
    void Save();

    std::string path_;
    Clock clock_;
    std::mutex mutex_;
    bool loaded_ = false;
    std::map<std::string, std::vector<Device>> users_;
};
