#pragma once

// A savepoint inside the calling thread's database bracket: the writes made while it is open
// can be taken back alone, leaving the rest of the bracket's transaction (other requests'
// writes of the same commit group) as it was.
//
//     DbBracket db(__FILE__, __LINE__);
//     DbSavepoint mine;
//     if (!WriteRows()) return false;      // the destructor takes the rows back
//     if (!mine.Release()) return false;
//
// Savepoints nest. Belongs to the thread and the bracket it was made in; it must end (by
// Release, RollBack or its destructor) before that bracket closes. Failures are logged.

class DbSavepoint {
  public:
    DbSavepoint();
    // Takes the writes back unless Release or RollBack ended the savepoint.
    ~DbSavepoint();
    DbSavepoint(const DbSavepoint&) = delete;
    DbSavepoint& operator=(const DbSavepoint&) = delete;

    // Whether "savepoint" succeeded; a savepoint that did not open releases and rolls back
    // nothing.
    bool IsOpen() const { return open_; }
    // Keeps the writes as part of the bracket's transaction. False when that failed; the
    // writes are then taken back.
    bool Release();
    // Takes the writes back and ends the savepoint.
    void RollBack();

  private:
    bool open_;
};
