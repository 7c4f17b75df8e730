#pragma once

// The job tests against the program's server: the job queue's fixture (a test clock, short
// waits, an empty queue) on a tournament database, with the server wired on it as the program
// wires it. The test runs the job passes itself (SearchJobs), on its clock; servlets it
// registers before SetUp keep their paths.

#include <memory>

#include "servlets/servlettestserver.h"
#include "support/jobtestsupport.h"
#include "testlib/scopeddatabase.h"

namespace jobtest {

class JobServerFixture : public JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        database_ = std::make_unique<testenv::ScopedDatabase>();
        dbPath_ = database_->Path();
        servlettest::TestServerOptions options;
        options.jobPassesByTest = true;
        server_ = std::make_unique<servlettest::TestServer>(dbPath_, options);
    }
    void TearDown() override {
        server_.reset();
        database_.reset();
        JobFixture::TearDown();
    }

    std::unique_ptr<testenv::ScopedDatabase> database_;
    std::unique_ptr<servlettest::TestServer> server_;
};

}  // namespace jobtest
