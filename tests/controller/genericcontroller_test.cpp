#include "controller/genericcontroller.h"

#include <gtest/gtest.h>

#include "model/modeltestsupport.h"

namespace {

TEST(GenericController, UseOfTheServerComesFromTheSettings) {
    struct Case {
        const char* text;
        bool useServer;
    } cases[] = {
        {"/Tournament/UseServer=TRUE\n", true},       {"/Tournament/UseServer=true\n", true},
        {"/Tournament/UseServer=FALSE\n", false},     {"/Tournament/UseServer=1\n", false},
        {"/Tournament/IpName=quiz.example\n", false},
    };
    for (const Case& c : cases) {
        modeltest::ScopedSettings settings(c.text);
        GenericController controller;
        EXPECT_EQ(c.useServer, controller.IsUseServer()) << c.text;
    }
}

}  // namespace
