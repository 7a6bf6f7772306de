// The component-species catalogue: the highest-index prompt, the search for
// the H+ line, the fixed columns of the database lines and the forced species.
#include "aqueous/catalogue.hpp"

#include <gtest/gtest.h>

#include <string>

#include "io/failure.hpp"
#include "run/run.hpp"
#include "aqueous/aqueous_support.hpp"
#include "support/console_text.hpp"
#include "support/databases.hpp"
#include "support/harness.hpp"

namespace halmor {
namespace {

using test::kBanner;
using test::kHighestIndexPrompt;
using test::kNoHPlusRecord;
using test::kWaterGasSto;
using test::Scratch;
using test::species_line;
using namespace test::aq;

// The catalogue phase alone, on a database in a scratch directory and the
// answers on the console.
struct CatalogueRun : test::DirectRun {
    CatalogueRun(std::string_view db, std::string_view answers) : DirectRun(std::string(answers)) {
        dir.put("KESTOBAN.QVN", db);
        run.io.open_old(run.rec.input.iudbf, "KESTOBAN.QVN", io::Place::here());
    }
    SpeciesTables& s = run.rec.spec;
};

// The highest-index prompt the given number of times.
std::string prompts(int times) {
    std::string s;
    for (int k = 0; k < times; ++k) s += kHighestIndexPrompt;
    return s;
}

TEST(Catalogue, AnswersAbove70OrBelow0BringTheWholePromptBack) {
    CatalogueRun c(kestoban(70), "71\n500\n-3\n70\n");
    ASSERT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Continue);
    EXPECT_EQ(c.out(), prompts(4));
    EXPECT_EQ(c.run.rec.autre.nspec, 70);
    EXPECT_EQ(c.s.spname[70], Name("Ion70"));
    EXPECT_EQ(c.s.gfw[70], 50.0);
    EXPECT_EQ(c.s.spname[32], Name("NH4+"));
}

TEST(Catalogue, NotANumberEndsTheRun) {
    CatalogueRun c(kestoban(3), "three\n");
    try {
        static_cast<void>(catalogue(c.run.io, c.run.rec));
        FAIL() << "no failure";
    } catch (const io::Failure& f) {
        EXPECT_EQ(f.kind(), io::FailureKind::MalformedValue);
    }
}

// Names, charges and weights come from their columns; the columns between
// and after them are not read.
TEST(Catalogue, ReadsNameChargeAndWeightColumns) {
    CatalogueRun c(kestoban(10), "10\n");
    ASSERT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Continue);
    EXPECT_EQ(c.out(), prompts(1));
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(c.s.spname[i], Name(sp(i).name)) << "slot " << i;
        EXPECT_EQ(c.s.zchg[i], sp(i).zchg) << "slot " << i;
        EXPECT_EQ(c.s.gfw[i], sp(i).gfw) << "slot " << i;
    }
    EXPECT_EQ(c.s.spname[11], Name("NONE"));
    EXPECT_EQ(c.s.gfw[11], 0.0);
}

// A charge field of blanks is 0; a weight written without a point takes its
// last five digits as decimals.
TEST(Catalogue, NumericFieldForms) {
    struct Case {
        const char* charge;
        const char* weight;
        double zchg;
        double gfw;
    };
    const Case cases[] = {
        {"-2", "96.06360", -2.0, 96.0636}, {"  ", "      12", 0.0, 0.00012},
        {" 3", " 1801528", 3.0, 18.01528}, {"1 ", "12.5    ", 1.0, 12.5},
        {"+1", "  40.078", 1.0, 40.078},
    };
    for (const Case& k : cases) {
        std::string db = species_line("H+", " 1", "1.00794") + "\n" + species_line("X", k.charge, k.weight) + "\n";
        CatalogueRun c(db, "2\n");
        ASSERT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Continue);
        EXPECT_EQ(c.s.zchg[2], k.zchg) << "charge field [" << k.charge << "]";
        EXPECT_EQ(c.s.gfw[2], k.gfw) << "weight field [" << k.weight << "]";
    }
}

// Only a line whose columns 1-8 are "H+" and six blanks starts the list;
// a shorter line counts as padded with blanks.
TEST(Catalogue, HPlusKeyRules) {
    const std::string next = species_line("H2O", " 0", "18.01528") + "\n";
    struct Case {
        std::string key_line;
        bool found;
    };
    const Case cases[] = {
        {species_line("H+", " 1", "1.00794"), true},
        {"H+", true},
        {"H+     ", true},
        {"H+\r", true},  // a CR LF line end
        {"H+      x", true},
        {" H+", false},
        {"h+", false},
        {"H+ion", false},
        {"H+     x", false},
        {"", false},
    };
    for (const Case& k : cases) {
        std::string db = "header\n" + k.key_line + "\n" + next;
        CatalogueRun c(db, "2\n");
        if (k.found) {
            EXPECT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Continue) << "[" << k.key_line << "]";
            EXPECT_EQ(c.s.spname[1].view().substr(0, 2), "H+") << "[" << k.key_line << "]";
            EXPECT_EQ(c.s.spname[2], Name("H2O")) << "[" << k.key_line << "]";
            EXPECT_EQ(c.s.gfw[2], 18.01528) << "[" << k.key_line << "]";
        } else {
            EXPECT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Stop) << "[" << k.key_line << "]";
        }
    }
}

TEST(Catalogue, ShortHPlusLineGivesZeroChargeAndWeight) {
    CatalogueRun c("H+\n" + species_line("H2O", " 0", "18.01528") + "\n", "2\n");
    ASSERT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Continue);
    EXPECT_EQ(c.s.spname[1], Name("H+"));
    EXPECT_EQ(c.s.zchg[1], 0.0);
    EXPECT_EQ(c.s.gfw[1], 0.0);
}

TEST(Catalogue, NoHPlusLineWritesTheMessageAndStops) {
    CatalogueRun c("header\n H+ not at column 1\nh+\n", "3\n");
    EXPECT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Stop);
    EXPECT_EQ(c.out(), prompts(1) + kNoHPlusRecord);
}

// With 0 the search still runs and must succeed, no line is read, and the
// forced species are set all the same.
TEST(Catalogue, ZeroReadsNoLineButSetsForcedSpecies) {
    CatalogueRun c(kestoban(0) + species_line("H+", " 1", "1.00794") + "\n", "0\n");
    ASSERT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Continue);
    EXPECT_EQ(c.run.rec.autre.nspec, 0);
    EXPECT_EQ(c.s.spname[1], Name("NONE"));
    EXPECT_EQ(c.s.gfw[1], 0.0);
    EXPECT_EQ(c.s.spname[19], Name("Au+"));
    EXPECT_EQ(c.s.spname[25], Name("As+++"));

    CatalogueRun none("header only\n", "0\n");
    EXPECT_EQ(catalogue(none.run.io, none.run.rec), Outcome::Stop);
}

// The forced element ions replace whatever the database holds at slots 19,
// 20, 24 and 25 (names and weights, single-precision values widened), keep
// the charge read, and are set above the catalogue too.
TEST(Catalogue, ForcedSpecies) {
    CatalogueRun c(kestoban(20), "20\n");
    ASSERT_EQ(catalogue(c.run.io, c.run.rec), Outcome::Continue);
    EXPECT_EQ(c.s.spname[19], Name("Au+"));
    EXPECT_EQ(c.s.gfw[19], 196.97000122070312);
    EXPECT_EQ(c.s.zchg[19], 1.0);  // as read for "Db19name"
    EXPECT_EQ(c.s.spname[20], Name("Hg++"));
    EXPECT_EQ(c.s.gfw[20], 200.58999633789062);
    EXPECT_EQ(c.s.spname[24], Name("Sb+++"));
    EXPECT_EQ(c.s.gfw[24], 121.75);
    EXPECT_EQ(c.s.zchg[24], 0.0);  // above the catalogue: never read
    EXPECT_EQ(c.s.spname[25], Name("As+++"));
    EXPECT_EQ(c.s.gfw[25], 74.91999816894531);
    EXPECT_EQ(c.s.spname[21], Name("NONE"));
}

TEST(Catalogue, FailuresOfTheDatabaseLines) {
    struct Case {
        const char* what;
        std::string db;
        io::FailureKind kind;
    };
    std::string bad_charge = kestoban(3) + species_line("K+", "x1", "39.09830") + "\n";
    std::string bad_weight = kestoban(3) + species_line("K+", " 1", "39.0g830") + "\n";
    const Case cases[] = {
        {"fewer lines than asked", kestoban(3), io::FailureKind::EndOfInput},
        {"letter in the charge", bad_charge, io::FailureKind::MalformedField},
        {"letter in the weight", bad_weight, io::FailureKind::MalformedField},
    };
    for (const Case& k : cases) {
        CatalogueRun c(k.db, "4\n");
        try {
            static_cast<void>(catalogue(c.run.io, c.run.rec));
            ADD_FAILURE() << k.what << ": no failure";
        } catch (const io::Failure& f) {
            EXPECT_EQ(f.kind(), k.kind) << k.what;
            EXPECT_NE(f.message().find("KESTOBAN.QVN"), std::string::npos) << f.message();
        }
    }
}

// The same failures end a whole run with a diagnostic and exit status 2;
// the report file exists and holds nothing.
TEST(Catalogue, WholeRunEndings) {
    struct Case {
        const char* what;
        std::string db;
        int status;
        bool diagnostic;
        std::string console_tail;
    };
    const Case cases[] = {
        {"no H+ line", "header\nh+\n", 0, false, kNoHPlusRecord},
        {"too short", kestoban(3), 2, true, ""},
        {"letter in a column", kestoban(3) + species_line("K+", "x1", "39.09830") + "\n", 2, true, ""},
    };
    for (const Case& k : cases) {
        Scratch dir;
        test::RunResult r = test::run_over(dir, k.db, kWaterGasSto, "4\ntitle\n\nN\n");
        EXPECT_EQ(r.status, k.status) << k.what;
        EXPECT_EQ(!r.err.empty(), k.diagnostic) << k.what << ": " << r.err;
        EXPECT_EQ(r.out, kBanner + prompts(1) + k.console_tail) << k.what;
        ASSERT_TRUE(dir.exists("HALOUT.DAT")) << k.what;
        EXPECT_EQ(dir.get("HALOUT.DAT"), "") << k.what;
    }
}

}  // namespace
}  // namespace halmor
