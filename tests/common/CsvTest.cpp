/*
 * Checks how a single CSV field and a whole CSV line are written, with a table of texts and the
 * exact output each must give.
 */
#include "common/Csv.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyMustBeAndFormulasNeverRun) {
    struct Case {
        const char* text;
        const char* field;
    };
    // The last row needs both measures: =a,b gains its apostrophe inside the quotes.
    for (const Case& c :
         {Case{"45", "45"}, Case{"", ""}, Case{"-", "-"}, Case{"-12", "-12"},
          Case{"Silver Bay", "Silver Bay"}, Case{"a,b", "\"a,b\""}, Case{"say \"hi\"", "\"say \"\"hi\"\"\""},
          Case{"two\nlines", "\"two\nlines\""}, Case{"=1+2", "'=1+2"}, Case{"+SUM(A1)", "'+SUM(A1)"},
          Case{"@cmd", "'@cmd"}, Case{"-2+3", "'-2+3"}, Case{"=a,b", "\"'=a,b\""}})
        EXPECT_EQ(Csv::Field(c.text), c.field) << c.text;
    EXPECT_EQ(Csv::Line({"Date", "Jan", ""}), "Date,Jan,\r\n");
}

}  // namespace
