#include "app/ViewerMessagePage.h"

#include "mime/MimeBody.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "text/html; charset=..." -> "text/html"
std::string MediaType(const CMimeBody& part) {
    const char* value = part.GetContentType();
    if (value == nullptr) {
        return "text/plain"; // the default of RFC 2045
    }
    std::string type = value;
    return Lower(Trim(type.substr(0, type.find(';'))));
}

std::string ContentId(const CMimeBody& part) {
    const char* value = part.GetFieldValue("Content-ID");
    if (value == nullptr) {
        return std::string();
    }
    std::string id = Trim(value);
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') {
        id = id.substr(1, id.size() - 2);
    }
    return id;
}

bool IsAttachment(const CMimeBody& part) {
    const char* disposition = part.GetFieldValue("Content-Disposition");
    return disposition != nullptr && Lower(disposition).rfind("attachment", 0) == 0;
}

void Collect(const CMimeBody& part, const CMimeBody*& html, const CMimeBody*& plain,
             CViewerMessagePage& page) {
    const std::string type = MediaType(part);
    if (type.rfind("multipart/", 0) == 0) {
        for (const auto& child : part.GetParts()) {
            Collect(*child, html, plain, page);
        }
        return;
    }
    const std::string id = ContentId(part);
    if (!id.empty()) {
        CViewerMessagePage::Resource& resource = page.resources[id];
        resource.contentType = type;
        if (part.GetContent() != nullptr) {
            resource.data.assign(part.GetContent(), part.GetContentLength());
        }
    }
    if (IsAttachment(part)) {
        return;
    }
    if (type == "text/html" && html == nullptr) {
        html = &part;
    } else if (type == "text/plain" && plain == nullptr) {
        plain = &part;
    }
}

} // namespace

bool ParseViewerMessagePage(const char* data, std::size_t length, CViewerMessagePage& page) {
    page = CViewerMessagePage();
    CMimeBody message;
    if (message.Load(data, length) <= 0) {
        return false;
    }
    const CMimeBody* html = nullptr;
    const CMimeBody* plain = nullptr;
    Collect(message, html, plain, page);
    const CMimeBody* shown = html ? html : plain;
    page.isHtml = html != nullptr;
    if (shown != nullptr) {
        if (shown->GetContent() != nullptr) {
            page.body.assign(shown->GetContent(), shown->GetContentLength());
        }
        page.charset = Lower(Trim(shown->GetParameter("Content-Type", "charset")));
    }
    return true;
}

bool LoadViewerMessagePage(const std::string& path, CViewerMessagePage& page) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kViewerMaxMessageFileSize) {
        return false;
    }
    file.seekg(0);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !file.read(bytes.data(), size)) {
        return false;
    }
    return ParseViewerMessagePage(bytes.data(), bytes.size(), page);
}
