/*
 * Issues login challenges that prove their own origin and age, so that only the used ones need
 * storing. Issue packs random bytes and the current second, signs them and encodes the whole as
 * base64; Take undoes this, checking shape, signature, age and earlier use in that order. Only a
 * challenge that passes all of these enters used_, so forged input never takes up room there.
 * MarkLoggedIn comes after a good Take and protects that entry from early removal.
 */
#include "servlets/loginchallenges.h"

#include <algorithm>
#include <utility>

#include "platform/osrandom.h"
#include "servlets/coordinatorcredentials.h"
#include "weblib/base64.h"
#include "weblib/sha1.h"
#include "weblib/misc.h"

namespace {

constexpr size_t kNonceBytes = 8;
constexpr size_t kTimeBytes = 4;
constexpr size_t kBodyBytes = kNonceBytes + kTimeBytes;
constexpr size_t kSignatureBytes = 12;
constexpr size_t kSecretBytes = 32;
// 12 body bytes and 12 signature bytes make 24, and 24 * 4 / 3 = 32. A total not divisible by 3
// would bring in "=" padding, which Take's length and character tests do not allow for.
static_assert((kBodyBytes + kSignatureBytes) * 4 / 3 == LoginChallenges::kLength,
              "a challenge is 32 base64 characters without padding");

}  // namespace

LoginChallenges::LoginChallenges(Clock clock) : clock_(clock ? std::move(clock) : SteadyMs) {
    std::string secret(kSecretBytes, '\0');
    // On failure secret_ stays empty, and then Issue returns "" and Take answers kForged for
    // everything, so nothing is ever signed with an all-zero secret.
    if (OsRandomBytes(secret.data(), secret.size())) secret_ = std::move(secret);
}

std::string LoginChallenges::Signature(const std::string& body) const {
    return Sha1Hmac(secret_, body).substr(0, kSignatureBytes);
}

std::string LoginChallenges::Issue() {
    if (secret_.empty()) return "";
    std::string body(kNonceBytes, '\0');
    if (!OsRandomBytes(body.data(), body.size())) return "";
    const uint32_t second = static_cast<uint32_t>(clock_() / 1000);
    // Writes the second with its highest byte first, the order in which Take shifts the bytes back
    // together.
    for (int shift = 24; shift >= 0; shift -= 8)
        body += static_cast<char>((second >> shift) & 0xff);
    const std::string whole = body + Signature(body);
    return Base64Encode(whole.data(), whole.size());
}

LoginChallenges::Outcome LoginChallenges::Take(const std::string& challenge) {
    if (secret_.empty() || challenge.size() != kLength ||
        !std::all_of(challenge.begin(), challenge.end(), IsBase64Char)) {
        return Outcome::kForged;
    }
    const std::string whole = Base64Decode(challenge);
    if (whole.size() != kBodyBytes + kSignatureBytes) return Outcome::kForged;
    const std::string body = whole.substr(0, kBodyBytes);
    // The time in the body is believed only after this test; until then it is just input from the
    // client.
    if (!ConstantTimeEquals(whole.substr(kBodyBytes), Signature(body))) return Outcome::kForged;
    uint32_t issued = 0;
    for (size_t i = kNonceBytes; i < kBodyBytes; ++i) {
        issued = (issued << 8) | static_cast<unsigned char>(body[i]);
    }
    // The subtraction is done in 32 bits so that it survives a wrap: issued at 4294967290 and
    // taken when the cut clock shows 5, the age is 11.
    const int64_t now = clock_() / 1000;
    // The clock's seconds as they were cut to 32 bits when the challenge was issued.
    const int64_t age = static_cast<uint32_t>(static_cast<uint32_t>(now) - issued);
    if (age > kLifeSeconds) return Outcome::kExpired;

    std::lock_guard<std::mutex> hold(mutex_);
    // Lookup and insertion happen under one lock, so of two simultaneous posts of the same
    // challenge just one gets kGood.
    if (used_.count(challenge) != 0) return Outcome::kUsed;
    // now - age is the second of issue in the full clock, so the entry expires 1800 seconds after
    // issue, not after use.
    Remember(challenge, now - age + kLifeSeconds);
    return Outcome::kGood;
}

void LoginChallenges::MarkLoggedIn(const std::string& challenge) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto found = used_.find(challenge);
    // The entry may already have been pushed out by other logins since Take; then there is nothing
    // to mark.
    if (found != used_.end()) found->second.loggedIn = true;
}

// The caller holds mutex_. Entries are purged only when the map is full, and one that expires in
// the current second stays, because Take still accepts an age of exactly kLifeSeconds.
void LoginChallenges::Remember(const std::string& challenge, int64_t expiresAtSecond) {
    if (used_.size() >= kMaxRemembered) {
        const int64_t now = clock_() / 1000;
        std::erase_if(used_,
                      [now](const auto& entry) { return entry.second.expiresAtSecond < now; });
    }
    if (used_.size() >= kMaxRemembered) {
        // The oldest that logged nobody in: replaying its form gains nothing.
        auto oldest = used_.end();
        // An entry without a login beats one with a login, and within the same kind the lower
        // order wins. Of order 3 (logged in), 5 and 7 (not), 5 is erased.
        for (auto it = used_.begin(); it != used_.end(); ++it) {
            const bool better = oldest == used_.end() ||
                                (oldest->second.loggedIn && !it->second.loggedIn) ||
                                (oldest->second.loggedIn == it->second.loggedIn &&
                                 it->second.order < oldest->second.order);
            if (better) oldest = it;
        }
        used_.erase(oldest);
    }
    used_[challenge] = Used{expiresAtSecond, nextOrder_++, false};
}
