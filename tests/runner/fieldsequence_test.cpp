// SPDX-License-Identifier: MIT
// Field sequence files: what they may hold, each refusal with its file and line, and the
// bound on the field that keeps every local field of the lattice within the double range.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checkedarith.h"
#include "extendedlog.h"
#include "fieldbound.h"
#include "fieldlattice.h"
#include "fieldsequence.h"
#include "runparameters.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder for the test's files, removed at the end.
class FieldSequenceFiles : public ::testing::Test {
protected:
    fs::path Write(const std::string& contents) {
        const fs::path file = Folder / ("fields-" + std::to_string(++Count) + ".txt");
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }
    // The message of the refusal of `file`, or a note that there was none.
    static std::string Refusal(const fs::path& file, long double bound = 50) {
        try {
            ReadFieldSequence(file, bound);
        } catch (const TInputError& error) {
            return error.Message;
        }
        return "(read without a refusal)";
    }
    void TearDown() override { fs::remove_all(Folder); }

    const fs::path Folder = [] {
        const fs::path folder =
            fs::temp_directory_path() / ("eb-fields-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        return folder;
    }();
    int Count = 0;
};

TEST_F(FieldSequenceFiles, ReadsOneFieldPerLineInOrder) {
    struct TCase {
        const char* Name;
        std::string Contents;
        std::vector<double> Fields;
    };
    const TCase cases[] = {
        {"plain", "1\n2.5\n-3e-1\n0\n", {1, 2.5, -0.3, 0}},
        {"comments, blanks, tabs and CR LF",
         "# H in units of J\n\n  0.5  # the first\n\t-0.25\r\n#\n   \n+4E+0\r\n",
         {0.5, -0.25, 4}},
        {"no newline at the end", "1\n2", {1, 2}},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "1.5\n",
         {1.5}},
        {"a field repeated and turning back", "3\n3\n-3\n3\n", {3, 3, -3, 3}},
        {"the double range",
         "1.7976931348623157e308\n-4.9e-324\n1e-400\n",
         {DBL_MAX, -4.9e-324, 0}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ReadFieldSequence(Write(c.Contents), 50), c.Fields) << c.Name;
    }
}

TEST_F(FieldSequenceFiles, RefusesABadLineNamingFileAndLine) {
    struct TCase {
        std::string Contents;
        std::string Message;  // after "--fields: '<file>' "
    };
    const TCase cases[] = {
        {"1\nabc\n", "line 2: 'abc' is not a number."},
        {"# fields\n\n0,5\n", "line 3: '0,5' is not a number (the decimal separator is '.')."},
        {"1 2\n", "line 1: '1 2' is not a number."},
        {"1.2.3\n", "line 1: '1.2.3' is not a number."},
        {"2\n3 J\n", "line 2: '3 J' is not a number."},
        {"nan\n", "line 1: 'nan' is not a finite field."},
        {"1\n-Infinity # the end\n", "line 2: '-Infinity' is not a finite field."},
        {"+inf\n", "line 1: '+inf' is not a finite field."},
        {"1e400\n", "line 1: '1e400' is beyond the range of a double."},
        {"-1e5000\n", "line 1: '-1e5000' is beyond the range of numbers the runner reads."},
        {"", "holds no field (only blank lines and comments)."},
        {"# only a comment\n\n  \t\n", "holds no field (only blank lines and comments)."},
    };
    for (const TCase& c : cases) {
        const fs::path file = Write(c.Contents);
        EXPECT_EQ(Refusal(file), "--fields: '" + file.string() + "' " + c.Message) << c.Contents;
    }
}

TEST_F(FieldSequenceFiles, RefusesAFileItCannotRead) {
    const fs::path missing = Folder / "missing.txt";
    EXPECT_EQ(Refusal(missing),
              "--fields: '" + missing.string() + "' cannot be read: No such file or directory.");
    EXPECT_EQ(Refusal(Folder),
              "--fields: '" + Folder.string() + "' is a folder, not a file of fields.");
}

TEST(FieldBound, HoldsTheLargestDeviateThePolarMethodCanGive) {
    // The largest |u| sqrt(-2 ln(s) / s) comes with v = 0 and the smallest s, u = 2^-31.
    const long double u = 0x1p-31L, s = u * u;
    const long double deviate = u * std::sqrt(-2.0L * ExtendedLog(s) / s);
    EXPECT_GT(deviate, 9.27L);
    EXPECT_LT(deviate, 9.28L);
    EXPECT_EQ(LocalFieldBound(10, 2), 4 * 10 + 10 * 2);
    EXPECT_EQ(LocalFieldBound(-10, 0.5L), 4 * 10 + 10 * 0.5L);
    EXPECT_EQ(LocalFieldBound(0.25L, 0), 4);  // the unenhanced sites' constant 1
}

TEST(FieldBound, AcceptsExactlyTheFieldsWhoseLocalFieldsStayFinite) {
    // Moderate exchange and random fields vanish beside the largest double in extended
    // precision: every finite field fits.
    EXPECT_TRUE(FieldFitsLattice(DBL_MAX, LocalFieldBound(10, 2)));
    EXPECT_TRUE(FieldFitsLattice(-DBL_MAX, LocalFieldBound(1e100L, 1e200L)));
    // That holds up to |E + h| = 2^969; at 2^970, half a step of the doubles at their
    // largest, the largest double no longer fits.
    EXPECT_TRUE(FieldFitsLattice(DBL_MAX, 0x1p969L));
    EXPECT_FALSE(FieldFitsLattice(DBL_MAX, 0x1p970L));
    // Exchange fields near the end of the range leave less room. With E + h at its bound,
    // of either sign, the model's local field stays finite at the largest field accepted
    // and overflows at the next double.
    for (const long double bound : {LocalFieldBound(1e300L, 0), LocalFieldBound(1, 1e306L)}) {
        double largest = static_cast<double>(DBL_MAX - bound);
        while (!FieldFitsLattice(largest, bound)) {
            largest = std::nextafter(largest, 0.0);
        }
        while (FieldFitsLattice(std::nextafter(largest, INFINITY), bound)) {
            largest = std::nextafter(largest, INFINITY);
        }
        for (const double sign : {1.0, -1.0}) {
            EXPECT_NO_THROW(TFieldLattice::LocalField(sign * bound, sign * largest));
            EXPECT_THROW(
                TFieldLattice::LocalField(sign * bound, sign * std::nextafter(largest, INFINITY)),
                CommandError);
        }
        EXPECT_FALSE(FieldFitsLattice(-std::nextafter(largest, INFINITY), bound));
    }
}

TEST_F(FieldSequenceFiles, RefusesAFieldTooLargeForTheLattice) {
    const fs::path file = Write("0\n1e308\n");
    EXPECT_EQ(ReadFieldSequence(file, LocalFieldBound(10, 2)), (std::vector<double>{0, 1e308}));
    EXPECT_EQ(Refusal(file, LocalFieldBound(2e307L, 0)),
              "--fields: '" + file.string() +
                  "' line 2: the field 1e+308 is too large for the lattice: with |E + h| up to "
                  "8e+307 its local field would overflow.");
}

}  // namespace
