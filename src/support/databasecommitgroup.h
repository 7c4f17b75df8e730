#pragma once

// The web server's commit group on the database: one outer bracket (OpenDB / CloseDB) around
// the servlet requests that the servlet thread runs together, so that their writes reach the
// file with one commit. Installed with SetServletCommitGroup before the server starts; used
// on the servlet thread only. A failure to open or commit is logged by the bracket.

#include "weblib/httpserver.h"

class DatabaseCommitGroup : public ServletCommitGroup {
  public:
    bool Begin() override;
    bool Commit() override;
    // Folds the write-ahead log into the file once it has grown a little, so that the
    // checkpoint happens between groups instead of inside a commit that rooms wait for.
    void AfterReplies() override;
};
