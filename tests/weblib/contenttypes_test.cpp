/*
 * Checks the content type table and the way from a path to its type, in which PathExtension cuts
 * out the extension and FindContentType looks it up.
 */
#include "weblib/contenttypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ContentTypes, TableHas85RowsThenAnEmptyRow) {
    // The empty extension at index 85 ends the count; without that row the loop would read past
    // the table.
    int rows = 0;
    while (gContentTypes[rows].extension[0] != '\0') ++rows;
    EXPECT_EQ(85, rows);
    EXPECT_STREQ("", gContentTypes[rows].type);
    EXPECT_STREQ("application/java", gContentTypes[0].type);
    EXPECT_STREQ(".class", gContentTypes[0].extension);
    EXPECT_STREQ("video/x-sgi-movie", gContentTypes[84].type);
    EXPECT_STREQ(".movie", gContentTypes[84].extension);
}

struct PathCase {
    const char* path;
    const char* extension;
    const char* type;
};

TEST(ContentTypes, PathsMapToTypes) {
    // The last dot counts even when a slash follows, so /dir.d/file yields .d/file. Letter case is
    // kept in the extension but ignored in the lookup: .GIF still finds image/gif.
    const PathCase cases[] = {
        {"/index.html", ".html", "text/html"},
        {"/images/LOGO.GIF", ".GIF", "image/gif"},
        {"/a/b.c/photo.JpEg", ".JpEg", "image/jpeg"},
        {"/a.jpe", ".jpe", "image/jpeg"},
        {"/style.css", ".css", "text/css"},
        {"/notes.txt", ".txt", "text/plain"},
        {"/x.tif", ".tif", "image/tiff"},
        {"/clip.movie", ".movie", "video/x-sgi-movie"},
        {"/data/results.csv", ".csv", "text/html"},
        {"/README", ".README", "text/html"},
        {"/dir.d/file", ".d/file", "text/html"},
        {"/ends.", ".", "text/html"},
        {".gif", ".gif", "image/gif"},
        {".", ".", "text/html"},
        {"", ".", "text/html"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(c.extension, PathExtension(c.path)) << c.path;
        EXPECT_STREQ(c.type, FindContentType(PathExtension(c.path))) << c.path;
    }
}

}  // namespace
