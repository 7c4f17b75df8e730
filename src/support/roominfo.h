#pragma once

// A room machine that has reported to the tournament server, and the process-wide registry of
// them.
//
// The registry keeps its records ordered by building/room name, compared exactly (upper-case
// letters before lower-case ones); records with the same name keep the order they were added
// in. It follows registry.h: it does not own the records, every registry operation waits at
// most 30000 ms for the lock and on failure logs "RoomInfo deadlock" and returns null, "",
// 0 or nothing, changing nothing.
//
// Threads: the servlets write records on the HTTP server's thread while the window's thread
// shows them, so every accessor of a record takes the registry's lock and returns copies.
// A pointer from GetAt or a Find stays valid (records are never destroyed while listed) and
// may be used for further accessor calls; a caller that needs several fields that belong
// together takes one consistent copy with GetCopyAt.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "weblib/mutexguard.h"

// Pending commands handed to room machines since start-up (the window shows it as
// "Idle: %ld Resend: %ld"). Reset by RoomInfo::Init.
extern std::atomic<int32_t> gResendCount;

class RoomInfo {
  public:
    RoomInfo(const std::string& key, const std::string& bldgRoom, const std::string& tournament,
             const std::string& division, const std::string& room, const std::string& round,
             const std::string& host);
    // Copies are plain values outside the registry; copy a listed record only with GetCopyAt.
    RoomInfo(const RoomInfo&) = default;
    RoomInfo& operator=(const RoomInfo&) = default;

    std::string GetKey() const;
    void SetKey(const std::string& key);
    std::string GetBldgRoom() const;
    void SetBldgRoom(const std::string& bldgRoom);
    // Seconds since 1970 (UTC).
    int64_t GetLastContact() const;
    void SetLastContact(int64_t time);
    // 0 until the machine reports a check-in time.
    int64_t GetCheckInTime() const;
    void SetCheckInTime(int64_t time);
    std::string GetTournament() const;
    void SetTournament(const std::string& tournament);
    std::string GetDivision() const;
    void SetDivision(const std::string& division);
    std::string GetRoom() const;
    void SetRoom(const std::string& room);
    std::string GetRound() const;
    void SetRound(const std::string& round);
    int32_t GetQuestion() const;
    void SetQuestion(int32_t question);
    std::string GetStatus() const;
    void SetStatus(const std::string& status);
    std::string GetHost() const;
    // The peer address of the room's last score event whose check value matched ("" until
    // one arrived); pending commands go only to pings from this address.
    std::string GetVerifiedHost() const;
    void SetVerifiedHost(const std::string& address);
    int32_t GetPendingJobs() const;
    void SetPendingJobs(int32_t jobs);
    std::string GetVersion() const;
    void SetVersion(const std::string& version);

    // Queues "quizzes?cmd=Resend&tournament=..&division=..&room=..&round=.." with each value
    // URL-encoded, unless the same command (ignoring case) is already pending.
    void QueueResend(const std::string& tournament, const std::string& division,
                     const std::string& room, const std::string& round);
    // Every pending command followed by "\n" ("" when none), oldest first; empties the list
    // and adds their number to gResendCount.
    std::string TakePendingCommands();
    // The number of commands waiting for the room's next ping that may take them.
    int GetPendingCommandCount() const;

    // Registry. Init resets gResendCount to 0 at every call.
    static void Init();
    static RoomInfo* GetAt(int index);
    // A copy of the record at index taken under the lock; nothing past the end.
    static std::optional<RoomInfo> GetCopyAt(int index);
    // Appends the record, then restores the order by building/room name.
    static void Add(RoomInfo* room);
    // The first record whose key equals key without regard to case, or null.
    static RoomInfo* FindByKey(const std::string& key);
    // The first record whose tournament, division, room and round equal the given ones, each
    // without regard to case, or null.
    static RoomInfo* FindByTDRR(const std::string& tournament, const std::string& division,
                                const std::string& room, const std::string& round);
    // Takes every record out of the list (they are not destroyed).
    static void Clear();

    // The registry's lock (for holding it across several calls) and its wait in ms.
    static RHMutex* GetMutex();
    static void SetLockWait(int ms);

  private:
    std::string key_;
    std::string bldgRoom_;
    int64_t lastContact_ = 0;
    int64_t checkInTime_ = 0;
    std::string tournament_;
    std::string division_;
    std::string room_;
    std::string round_;
    int32_t question_ = 0;
    std::string status_;
    std::string host_;
    std::string verifiedHost_;
    int32_t pendingJobs_ = 0;
    std::string version_;
    std::vector<std::string> pendingCommands_;
};
