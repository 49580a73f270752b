#include "app/ViewerMessagePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::string DataPath(const char* name) {
    return std::string(QOLM_TEST_DATA_DIR) + "/ui/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ViewerMessagePage, TakesTheHtmlPartDecodedAndThePartsByContentId) {
    CViewerMessagePage page;
    ASSERT_TRUE(LoadViewerMessagePage(DataPath("html_with_cid.mht"), page));
    EXPECT_TRUE(page.isHtml);
    EXPECT_EQ(page.charset, "utf-8");
    // Quoted-printable undone: the UTF-8 bytes of the text, soft line breaks gone.
    EXPECT_NE(page.body.find("Gr\xC3\xBC\xC3\x9F"
                             "e aus K\xC3\xB6ln"),
              std::string::npos);
    EXPECT_NE(page.body.find("src=\"cid:logo@example.com\""), std::string::npos);
    ASSERT_EQ(page.resources.count("logo@example.com"), 1u);
    const CViewerMessagePage::Resource& logo = page.resources.at("logo@example.com");
    EXPECT_EQ(logo.contentType, "image/png");
    EXPECT_EQ(logo.data, ReadFile(std::string(QOLM_SOURCE_DIR) + "/res/grid/header.png"));
}

TEST(ViewerMessagePage, FallsBackToThePlainPartWithItsCharset) {
    CViewerMessagePage page;
    ASSERT_TRUE(LoadViewerMessagePage(DataPath("plain_latin1.mht"), page));
    EXPECT_FALSE(page.isHtml);
    EXPECT_EQ(page.charset, "iso-8859-1");
    EXPECT_EQ(page.body.substr(0, 5), "Caf\xE9 ");
    EXPECT_TRUE(page.resources.empty());
}

TEST(ViewerMessagePage, UnlabelledHtmlPartKeepsNoCharset) {
    CViewerMessagePage page;
    ASSERT_TRUE(LoadViewerMessagePage(DataPath("html_unlabelled.mht"), page));
    EXPECT_TRUE(page.isHtml);
    EXPECT_EQ(page.charset, "");
    EXPECT_NE(page.body.find("na\xC3\xAFve"), std::string::npos);
}

TEST(ViewerMessagePage, AMessageWithoutTextPartGivesAnEmptyPage) {
    const std::string message = "Subject: only a picture\r\n"
                                "Content-Type: image/png\r\nContent-ID: <pic>\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\niVBORw0K\r\n";
    CViewerMessagePage page;
    ASSERT_TRUE(ParseViewerMessagePage(message.data(), message.size(), page));
    EXPECT_TRUE(page.body.empty());
    EXPECT_FALSE(page.isHtml);
    EXPECT_EQ(page.resources.count("pic"), 1u); // angle brackets taken off
}

TEST(ViewerMessagePage, MissingFileIsRefused) {
    CViewerMessagePage page;
    EXPECT_FALSE(LoadViewerMessagePage(DataPath("no_such_file.mht"), page));
}

} // namespace
