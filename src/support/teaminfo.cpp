/*
 * Reads and sums one team's head-to-head values from a map that grows as it is read, so a sum over
 * named opponents can add entries.
 */
#include "support/teaminfo.h"

#include "weblib/mutexguard.h"

TeamInfo::TeamInfo(const std::string& name) : name_(name) {}

// operator[] inserts 0 for an unknown name, which is why this reader is not const.
int32_t TeamInfo::GetHeadToHead(const std::string& opponent) { return headToHead_[opponent]; }

void TeamInfo::SetHeadToHead(const std::string& opponent, int32_t value) {
    headToHead_[opponent] = value;
}

int32_t TeamInfo::GetHeadToHeadTotal() const {
    int32_t total = 0;
    for (const auto& entry : headToHead_) total += entry.second;
    return total;
}

int32_t TeamInfo::GetHeadToHeadAgainst(const std::vector<std::string>& opponents) {
    int32_t total = 0;
    for (const std::string& opponent : opponents) total += GetHeadToHead(opponent);
    return total;
}

void TeamInfo::Init() {
    static RHMutex teamMutex;
    (void)teamMutex;
}
