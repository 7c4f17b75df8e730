#pragma once

// A room machine that has reported to the tournament server, and the process-wide registry of
// them.
//
// The registry keeps its records ordered by building/room name, compared exactly (upper-case
// letters before lower-case ones); records with the same name keep the order they took their
// name in. It follows registry.h: every registry operation waits at most 30000 ms for the lock
// and on failure logs "RoomInfo deadlock" and returns null, "", 0 or nothing, changing nothing.
// Records are found by key through an index (no walk over the records).
//
// Ownership and bounds: a record given to Add stays its caller's, and the registry never drops
// it. The records that FindOrAdd makes for the room machines' requests (which anyone on the
// network may send, with any key) belong to the registry, which keeps a bounded number of each
// kind: at most kMaxProvenRooms of machines that proved themselves with a score event whose
// check value matched, kMaxReportingRooms of other machines that reported, and
// kMaxRefusedRooms of requests refused before they proved themselves. Past a bound the record
// of that kind that was heard from the longest ago is taken out and destroyed (the dropped
// machines are counted, GetDroppedCount), so that no number of requests of one kind can push
// out a record of another: above all, unproven requests never push out a proven machine. A
// record with commands pending (QueueResend) is kept past its bound until its machine takes
// them.
//
// Threads: the servlets write records on the HTTP server's thread while the window's thread
// shows them, so every accessor of a record takes the registry's lock and returns copies.
// Records are destroyed only by FindOrAdd, which runs on the HTTP server's servlet thread, and
// by Clear: a pointer from GetAt or a Find stays valid on that thread until its next
// FindOrAdd. Other threads read records as copies (GetCopyAt) or work on them under the
// lock (QueueResendForRoom).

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
    // URL-encoded, unless the same command (ignoring case) is already pending. The registry
    // keeps the record while it holds a command.
    void QueueResend(const std::string& tournament, const std::string& division,
                     const std::string& room, const std::string& round);
    // Every pending command followed by "\n" ("" when none), oldest first; empties the list
    // and adds their number to gResendCount.
    std::string TakePendingCommands();
    // The number of commands waiting for the room's next ping that may take them.
    int GetPendingCommandCount() const;

    // Registry. Init resets gResendCount and the dropped count to 0 at every call.
    static void Init();
    static RoomInfo* GetAt(int index);
    // A copy of the record at index taken under the lock; nothing past the end.
    static std::optional<RoomInfo> GetCopyAt(int index);
    // Lists the caller's record after those whose building/room name sorts before or equal to
    // its own (SetBldgRoom moves it likewise). The registry never drops or destroys it.
    static void Add(RoomInfo* room);
    // The first record added whose key equals key without regard to case, or null.
    static RoomInfo* FindByKey(const std::string& key);

    // The kinds of records the registry makes for requests, and how many of each it keeps.
    // A record takes the highest kind of the requests it was found or made for: kRefusal, then
    // kReport, then kProven.
    enum class Origin { kReport, kRefusal, kProven };
    static constexpr int kMaxReportingRooms = 1000;
    static constexpr int kMaxRefusedRooms = 20;
    static constexpr int kMaxProvenRooms = 1000;
    // The record of fresh's key (FindByKey), else a copy of fresh made and listed as Add lists
    // it (added is then true). Either counts as heard from now and takes origin when that kind
    // is higher than its own. Then, past the bound of its kind, the registry's record of that
    // kind heard from the longest ago (of those without pending commands) is taken out and
    // destroyed. Null only when the lock failed. Servlet thread.
    static RoomInfo* FindOrAdd(const RoomInfo& fresh, Origin origin, bool* added = nullptr);
    // The machines' records (kReport, kProven) dropped for their bounds since Init.
    static int64_t GetDroppedCount();
    // Queues the resend (QueueResend) on every listed record whose room equals room without
    // regard to case, all under one hold of the lock. Any thread.
    static void QueueResendForRoom(const std::string& tournament, const std::string& division,
                                   const std::string& room, const std::string& round);
    // The first record whose tournament, division, room and round equal the given ones, each
    // without regard to case, or null.
    static RoomInfo* FindByTDRR(const std::string& tournament, const std::string& division,
                                const std::string& room, const std::string& round);
    // Takes every record out of the list, destroys those FindOrAdd made and gives back the
    // others, which stay their callers'. For tests: no request may run meanwhile.
    static std::vector<RoomInfo*> Clear();

    // The registry's lock (for holding it across several calls) and its wait in ms.
    static RHMutex* GetMutex();
    static void SetLockWait(int ms);

  private:
    // Under the registry's lock: puts the record into the list after every name that sorts
    // before or equal to its own; takes the registry's own record out of the list and the
    // indexes and destroys it; drops the oldest records of a kind past its bound.
    static void InsertInOrder(RoomInfo* room);
    static void Destroy(RoomInfo* room);
    static void TrimKind(Origin origin);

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
    // For a record FindOrAdd made: its kind, and when it was last heard from in the order of
    // the registry's requests. Kept by the registry under its lock, which lists it by that
    // time while it has no pending commands.
    std::optional<Origin> origin_;
    uint64_t heard_ = 0;
};
