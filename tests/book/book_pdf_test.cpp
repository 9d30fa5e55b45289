#include "book/book_pdf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "book/book_fixture.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace sarvel {
namespace {

using testing::command_output;
using testing::shell_quote;

// The book of the default dome's shape at a quarter of its size (the same
// lattice, small panels, so a couple of hundred pages rather than a thousand)
// with the structural check, written once for the suite.
class BookPdf : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::ensure_gui_application();
        FormSnapshot form = default_form();
        form.texts[H_FIELD] = "1.25";
        form.texts[A_FIELD] = "1.0";
        form.texts[B_FIELD] = "1.0";
        form.texts[CX_FIELD] = "0.75";
        form.texts[TOL_FIELD] = "0.005";
        form.texts[ZCUT_FIELD] = "0.5";
        // Boards to match the small struts: a few pieces a board, so the
        // board plan is quick even in the sanitized build.
        form.extras.plan_options.stock = "600,900";
        // Printed hubs for the small struts (20 mm round): their sockets
        // take a few centimetres of each strut.
        form.extras.hubs = "stampani";
        form.extras.book = true;
        form.extras.structure = true;
        form.extras.stability = true;  // pinned hubs: bars, quick
        parts_ = testing::book_parts(form).release();
        dir_ = new testing::TempDir;
        path_ = dir_->file("kupola_knjiga.pdf");
        book::write_book_pdf(testing::content_of(*parts_), path_);
        pages_ = split_pages(command_output("pdftotext -layout " + shell_quote(path_) + " -").value_or(""));
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete parts_;
    }

    static std::vector<std::string> split_pages(const std::string& text) {
        std::vector<std::string> pages;
        std::stringstream in(text);
        for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
        return pages;
    }

    // The first page (from 1) past the table of contents whose text holds
    // the words, or 0.
    static std::size_t page_with(const std::string& words) {
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            if (i != 1 && pages_[i].find(words) != std::string::npos) return i + 1;
        }
        return 0;
    }

    static inline testing::BookParts* parts_ = nullptr;
    static inline testing::TempDir* dir_ = nullptr;
    static inline std::string path_;
    static inline std::vector<std::string> pages_;
};

TEST_F(BookPdf, EveryPageTypeIsThereOnA4WithTheDesignAttached) {
    const std::string info = command_output("pdfinfo " + shell_quote(path_)).value_or("");
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_EQ(static_cast<std::size_t>(testing::number_after(info, "Pages:")), pages_.size());
    for (const char* title : {"Knjiga za gradnju: sarvel_dunak_ellipse", "stampani: štampani čvor sa utičnicama",
                              "Spisak materijala", "Plan sečenja dasaka",
                              "Raspored panela na pločama", "Čvor C1 · ", "red 1 · kol. 1", "Mapa sklapanja: pogled odozgo",
                              "Mapa sklapanja: pogled sa strane", "Statička provera"}) {
        EXPECT_NE(page_with(title), 0u) << title;
    }
    // A sheet per hub kind.
    for (const HubPart& hub : parts_->material.parts.hubs) EXPECT_NE(page_with("Čvor " + hub.name + " · "), 0u) << hub.name;
    // The structural page gives the check's words without the log's
    // pictographs, and names this dome's files.
    const std::size_t check = page_with("Statička provera");
    ASSERT_NE(check, 0u);
    EXPECT_NE(pages_[check - 1].find("Masa štapova:"), std::string::npos);
    EXPECT_EQ(pages_[check - 1].find("⚖"), std::string::npos);
    EXPECT_NE(pages_[check - 1].find("sarvel_dunak_ellipse_statika.csv"), std::string::npos) << pages_[check - 1];
    // With the nonlinear check, its paths are charted on that page.
    ASSERT_TRUE(parts_->run.structure && parts_->run.structure->nonlinear);
    EXPECT_NE(pages_[check - 1].find("Putanje ravnoteže nelinearne provere stabilnosti"), std::string::npos);
    EXPECT_NE(pages_[check - 1].find("Najveće pomeranje čvora (mm)"), std::string::npos);
    EXPECT_NE(pages_[check - 1].find("cilj 4.20"), std::string::npos) << pages_[check - 1];

    const std::string list = command_output("pdfdetach -list " + shell_quote(path_)).value_or("");
    EXPECT_NE(list.find("1 embedded files"), std::string::npos) << list;
    EXPECT_NE(list.find("sarvel_dunak_ellipse.sarvel.json"), std::string::npos) << list;
    const std::string saved = dir_->file("prilog.json");
    command_output("pdfdetach -save 1 -o " + shell_quote(saved) + " " + shell_quote(path_));
    EXPECT_EQ(testing::slurp(saved), parts_->design);
    EXPECT_EQ(parse_design(testing::slurp(saved), saved), parts_->form);
}

TEST_F(BookPdf, HoldsEveryStrutPartWithItsCountAndEveryConnectorNumber) {
    std::string materials;
    for (const std::string& page : pages_) {
        if (page.find("Spisak materijala") != std::string::npos) materials += page;
    }
    for (const StrutPart& s : parts_->material.parts.struts.parts) {
        const std::regex row("(^|\\n)\\s*" + s.name + "\\s+" + std::to_string(s.struts.size()) + "\\s");
        EXPECT_TRUE(std::regex_search(materials, row)) << s.name << " x" << s.struts.size();
    }
    const std::size_t map = page_with("Mapa sklapanja: pogled odozgo");
    ASSERT_NE(map, 0u);
    std::set<std::string> words;
    std::stringstream in(pages_[map - 1]);
    for (std::string w; in >> w;) words.insert(w);
    const std::size_t connectors = parts_->material.pack.connectors.size();
    ASSERT_GT(connectors, 50u);
    for (std::size_t c = 1; c <= connectors; ++c) EXPECT_TRUE(words.count(std::to_string(c))) << "connector " << c;
    // The recommended boards, each with its line.
    const MaterialPlan& plan = parts_->material.plan;
    const std::size_t cutting = page_with("Plan sečenja dasaka");
    ASSERT_NE(cutting, 0u);
    std::string boards;
    for (std::size_t i = cutting - 1; i < pages_.size(); ++i) boards += pages_[i];
    for (const std::string& line : board_lines(plan, plan.stocks[plan.recommended])) {
        EXPECT_NE(boards.find(line), std::string::npos) << line;
    }
    // Every strut part appears on a map too: the top view labels the struts
    // on its near half, the side view the rest.
    const std::size_t side = page_with("Mapa sklapanja: pogled sa strane");
    ASSERT_NE(side, 0u);
    std::stringstream side_words(pages_[side - 1]);
    for (std::string w; side_words >> w;) words.insert(w);
    for (const StrutPart& s : parts_->material.parts.struts.parts) EXPECT_TRUE(words.count(s.name)) << s.name;
}

// The table of contents on page 2 lists every chapter with its first page,
// the PDF's outline opens each, and every page's foot gives its chapter and
// number.
TEST_F(BookPdf, ContentsOutlineAndEveryPageNumberedWithItsChapter) {
    ASSERT_GT(pages_.size(), 10u);
    ASSERT_EQ(pages_[1].find("Sadržaj"), pages_[1].find_first_not_of(" \n"));
    QPDF document;
    document.processFile(path_.c_str());
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    std::vector<std::pair<std::string, std::size_t>> outline;
    for (QPDFOutlineObjectHelper& o : QPDFOutlineDocumentHelper(document).getTopLevelOutlines()) {
        const QPDFObjectHandle target = o.getDestPage();
        std::size_t page = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].getObjectHandle().getObjGen() == target.getObjGen()) page = i + 1;
        }
        outline.emplace_back(o.getTitle(), page);
    }
    const std::vector<std::string> chapters = {"Naslovna strana", "Sadržaj", "Spisak materijala",
                                               "Plan sečenja dasaka", "Raspored ploča", "Čvorovi",
                                               "Šabloni i mere panela", "Mapa sklapanja", "Statička provera"};
    ASSERT_EQ(outline.size(), chapters.size());
    for (std::size_t k = 0; k < chapters.size(); ++k) {
        EXPECT_EQ(outline[k].first, chapters[k]);
        ASSERT_GE(outline[k].second, 1u);
        if (k > 0) {
            EXPECT_GT(outline[k].second, outline[k - 1].second) << chapters[k];
        }
        // The contents give the same page.
        const std::regex row(chapters[k] + "\\s+" + std::to_string(outline[k].second) + "\\s*\n");
        EXPECT_TRUE(std::regex_search(pages_[1], row)) << chapters[k];
    }
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        std::size_t k = chapters.size() - 1;
        while (outline[k].second > i + 1) --k;
        // (A page of turned text, the side view, may list its words after the foot.)
        const std::regex foot(chapters[k] + "\\s+·\\s+" + std::to_string(i + 1) + "\\s*(\n|$)");
        EXPECT_TRUE(std::regex_search(pages_[i], foot)) << "page " << i + 1;
    }
}

// With --templates none no page is a template and every panel part has its
// page of dimensions; with all (here as automatic, the panels being small)
// every part has its tiles.
TEST_F(BookPdf, TemplatesNoneGivesEveryPanelItsDimensionsInstead) {
    testing::BookParts& parts = *parts_;
    parts.run.params.plan_settings.templates = Templates::none;
    const std::string path = dir_->file("bez_sablona.pdf");
    book::write_book_pdf(testing::content_of(parts), path);
    parts.run.params.plan_settings.templates = Templates::automatic;
    const std::string text = command_output("pdftotext -layout " + shell_quote(path) + " -").value_or("");
    EXPECT_EQ(text.find("R1 K1"), std::string::npos);
    for (const PanelPart& p : parts.material.parts.panels) {
        EXPECT_NE(text.find("Panel " + p.name + " ×" + std::to_string(p.triangles.size()) + " · obeležavanje po merama"),
                  std::string::npos)
            << p.name;
        EXPECT_NE(page_with(p.name + " ×" + std::to_string(p.triangles.size())), 0u) << p.name;
    }
}

// Reads a binary PGM (P5, 8 bits) as rows of grey values.
std::vector<std::vector<unsigned char>> read_pgm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    std::size_t w = 0, h = 0, most = 0;
    in >> magic >> w >> h >> most;
    in.get();
    std::vector<std::vector<unsigned char>> rows(h, std::vector<unsigned char>(w));
    for (auto& row : rows) in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(w));
    return rows;
}

// The centres of the dark runs along a line of pixels.
std::vector<double> dark_run_centres(const std::vector<unsigned char>& line) {
    std::vector<double> centres;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] >= 128) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] < 128) ++i;
        centres.push_back((static_cast<double>(start) + static_cast<double>(i - 1)) / 2.0);
    }
    return centres;
}

TEST_F(BookPdf, TheTemplatesTestSquareMeasures100MillimetresAt600Dpi) {
    const std::size_t page = page_with("red 1 · kol.");
    ASSERT_NE(page, 0u);
    const std::string stem = dir_->file("sablon");
    const std::string n = std::to_string(page);
    command_output("pdftoppm -r 600 -gray -f " + n + " -l " + n + " -singlefile " + shell_quote(path_) + " " +
                   shell_quote(stem));
    const auto image = read_pgm(stem + ".pgm");
    ASSERT_GT(image.size(), 7000u);
    // The square's sides sit 10 mm from the left edge and its top 106 mm
    // above the bottom edge less 10 mm; lines through it a fifth of the way in.
    const double px_per_mm = 600.0 / 25.4;
    const std::size_t row = static_cast<std::size_t>((297.0 - 10.0 - 112.0 + 6.0 + 20.0) * px_per_mm);
    const std::vector<unsigned char> across(image[row].begin(), image[row].begin() + static_cast<long>(113 * px_per_mm));
    const std::vector<double> x = dark_run_centres(across);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[1] - x[0], 2362.2, 1.0);
    std::vector<unsigned char> down;
    const std::size_t column = static_cast<std::size_t>(30.0 * px_per_mm);
    for (std::size_t r = static_cast<std::size_t>(178 * px_per_mm); r < image.size(); ++r) down.push_back(image[r][column]);
    const std::vector<double> y = dark_run_centres(down);
    ASSERT_EQ(y.size(), 2u);
    EXPECT_NEAR(y[1] - y[0], 2362.2, 1.0);
    // Nothing is drawn within 5 mm of the paper's edge, marks included.
    const std::size_t edge = static_cast<std::size_t>(5.0 * px_per_mm);
    std::size_t dark_near_edge = 0;
    for (std::size_t r = 0; r < image.size(); ++r) {
        for (std::size_t c = 0; c < image[r].size(); ++c) {
            const bool near = r < edge || c < edge || r >= image.size() - edge || c >= image[r].size() - edge;
            if (near && image[r][c] < 128) ++dark_near_edge;
        }
    }
    EXPECT_EQ(dark_near_edge, 0u);
}

TEST_F(BookPdf, ThePaperIsTheOneAskedFor) {
    const struct {
        Paper paper;
        const char* size;
    } cases[] = {{Paper::a3, "842 x 1191 pts (A3)"}, {Paper::letter, "612 x 792 pts (letter)"}};
    for (const auto& c : cases) {
        testing::BookParts& parts = *parts_;
        const Paper was = parts.run.params.plan_settings.paper;
        parts.run.params.plan_settings.paper = c.paper;
        const std::string path = dir_->file("papir.pdf");
        book::write_book_pdf(testing::content_of(parts), path);
        parts.run.params.plan_settings.paper = was;
        const std::string info = command_output("pdfinfo " + shell_quote(path)).value_or("");
        EXPECT_NE(info.find(c.size), std::string::npos) << info;
    }
}

}  // namespace
}  // namespace sarvel
