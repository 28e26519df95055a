/*
 * Checks that a Windows failure, given as the system's error code, the path's attribute bits and
 * whether it happened while saving, is turned by errorNumberOf into an error number and by
 * describe into the words the user is shown.
 */
#include "editor/files/windows/errorNumbers.h"

#include "editor/files/fileBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Attribute bits as GetFileAttributesW gives them.
constexpr std::uint32_t readOnly = 0x1, directory = 0x10, archive = 0x20;

// What a Windows failure reads as, from the system's code and the path's attributes to
// the words the user is told.
TEST(ErrorNumbers, ReadAsWhatWindowsKnows) {
    // Each failure lists the system code, then the attributes, then the saving flag; rows that
    // give only a code stand for opening or reading. Code 5 reads four ways by the other two: the
    // directory bit gives Is a directory, the read-only bit blames the attribute only while
    // saving, and otherwise, even for a read-only file being read, the access list is blamed.
    const struct {
        const char* name;
        WindowsFailure failure;
        std::string reason;
    } cases[] = {
        {"a file another program holds open, shared with no one", {32}, "In use by another program"},
        {"the same, when saving", {32, archive, true}, "In use by another program"},
        {"a part another program has locked refuses the write",
         {33, unknownAttributes, true},
         "Locked in part by another program"},
        {"a directory opened as a file", {5, directory}, "Is a directory"},
        {"a directory put where the file was, when saving", {5, directory, true}, "Is a directory"},
        {"the read-only attribute, when writing", {5, readOnly | archive, true}, "Its read-only attribute is set"},
        {"a read-only file denied for reading: its access list did", {5, readOnly}, "Permission denied"},
        {"denied by the access list", {5, archive, true}, "Permission denied"},
        {"denied, and the path cannot be looked at", {5, unknownAttributes, true}, "Permission denied"},
        {"no such file", {2}, "No such file or directory"},
        {"no such folder", {3}, "No such file or directory"},
        {"a name no file may have", {123}, "No such file or directory"},
        {"a name taken", {183, archive, true}, "File exists"},
        {"a full disk", {112, unknownAttributes, true}, "No space left on device"},
        {"a write-protected disk", {19, unknownAttributes, true}, "Read-only file system"},
        {"a path too long", {206}, "File name too long"},
        {"no memory", {8}, "Cannot allocate memory"},
        {"anything else", {1117, unknownAttributes, true}, "Input/output error"},
    };
    // Each failure goes through errorNumberOf and then describe with the second member left empty,
    // so a row fixes the whole path from code to words; the row's name labels any mismatch.
    for (const auto& row : cases) EXPECT_EQ(describe({errorNumberOf(row.failure), {}}), row.reason) << row.name;
}

} // namespace
