#pragma once

// The property store: the tournament's settings as name/value texts in table propitems of
// the database file, so that they travel with the file.
//
// Every property is held in memory; Get never touches the database. Set changes the memory
// copy and, with persist, writes the row through DbFileAccess: on the tournament file that is
// the kept connection, inside the caller's bracket when the caller holds one (a write made
// while the web server's commit group is open joins the group's transaction and is stored with
// its commit), else in a bracket of its own. Names are compared exactly (case-sensitive). A
// write that fails, or whose transaction is not committed, is logged and the new value stays
// in memory; the next persisting Set of that name writes again, even with the same value.
//
// Thread safety: any thread may call Get and Set at once; an internal lock guards the
// memory copy, and writes are made one at a time so that the table ends with the latest
// value of every persisted name. A writer takes the database before the store's write lock
// (a writer inside a bracket holds the database already), and never holds the lock that Get
// takes while it waits for the database.

#include <map>
#include <mutex>
#include <set>
#include <string>

class DbFileAccess;

class PropItems {
  public:
    // Loads every row of table propitems from the file at dbPath (failures are logged; the
    // store then holds what could be read).
    explicit PropItems(const std::string& dbPath);
    PropItems(const PropItems&) = delete;
    PropItems& operator=(const PropItems&) = delete;

    // The value of the name, or "" when the store has no such property.
    std::string Get(const std::string& name);

    // Sets the property. When the store already holds exactly this value (and its last
    // write did not fail), nothing happens, also with persist. With persist the row is
    // inserted or updated.
    void Set(const std::string& name, const std::string& value, bool persist);

    // Binds the store to another database file (the tournament office opened one): waits for
    // a write under way, forgets every property of the old file, unsaved ones too, and loads
    // the rows of the new one. Later writes go to the new file only.
    void Rebind(const std::string& dbPath);

    // The file the store reads and writes.
    std::string GetPath();

  private:
    // The rows of table propitems of the file (what could be read; failures are logged).
    static std::map<std::string, std::string> ReadAll(const std::string& dbPath);

    // Writes the pending value of the name through db, an access to path; false when the
    // write failed. A write into a caller's transaction that is not committed marks the name
    // unsaved again.
    bool Write(DbFileAccess& db, const std::string& path, const std::string& name,
               const std::string& value);
    // Notes that the table lacks the name's value, unless the store has been bound to another
    // file than path meanwhile.
    void MarkUnsaved(const std::string& name, const std::string& path);

    std::mutex lock_;  // guards dbPath_, properties_ and unsaved_
    std::string dbPath_;
    std::map<std::string, std::string> properties_;
    std::set<std::string> unsaved_;  // names whose value the table lacks
    std::mutex writeLock_;           // one write at a time
};
