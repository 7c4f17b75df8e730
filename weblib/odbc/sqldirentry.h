#pragma once

// One entry of the data-source directory (sqldirectory.h): the values the directory file
// gives for one directory name. A value the file does not give is empty. The password is held
// decoded, in memory only.

#include <string>

class SQLDirEntry {
  public:
    explicit SQLDirEntry(std::string directoryName) : directoryName_(std::move(directoryName)) {}

    const std::string& getDirectoryName() const { return directoryName_; }
    const std::string& getName() const { return name_; }
    const std::string& getSchema() const { return schema_; }
    const std::string& getUserId() const { return userId_; }
    const std::string& getPassword() const { return password_; }
    void setName(const std::string& value) { name_ = value; }
    void setSchema(const std::string& value) { schema_ = value; }
    void setUserId(const std::string& value) { userId_ = value; }
    void setPassword(const std::string& value) { password_ = value; }

  private:
    std::string directoryName_;
    std::string name_;
    std::string schema_;
    std::string userId_;
    std::string password_;
};
