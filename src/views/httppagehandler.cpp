#include "views/httppagehandler.h"

#include <wx/mstream.h>

#include <cstdint>
#include <string>

#include "support/httpfile.h"
#include "utils/wxtext.h"
#include "weblib/logger.h"
#include "weblib/pageframe.h"

namespace {

const char kHttpScheme[] = "http:";
const char kDefaultMimeType[] = "text/html";

// The toolkit keeps its handlers in one process-wide list that it asks in order, and puts each
// handler added later in front of the others; only a class of its own family may look at the
// list.
class HandlerList : public wxFileSystem {
  public:
    static bool IsFirst(wxFileSystemHandler* handler) {
        return !m_Handlers.IsEmpty() && m_Handlers.GetFirst()->GetData() == handler;
    }
    static void PutFirst(wxFileSystemHandler* handler) {
        RemoveHandler(handler);
        m_Handlers.Insert(handler);
    }
};

// The whole body of a fetch; false after logging when it fails or stops short.
bool FetchBody(const std::string& url, std::string* body) {
    HttpFile file;
    if (file.Open(url) != 0) {
        LogError("Unable to open url %s", url.c_str());
        return false;
    }
    const bool counted = file.HasContentLength();
    const int64_t expected = file.GetContentLength();
    std::string piece(HttpFile::kBufferSize, '\0');
    for (;;) {
        if (counted && static_cast<int64_t>(body->size()) >= expected) break;
        const int got = file.Read(piece.data(), static_cast<int>(piece.size()));
        if (got == 0) break;
        if (got < 0) {
            LogError("Reading url %s failed after %zu bytes", url.c_str(), body->size());
            return false;
        }
        body->append(piece.data(), static_cast<size_t>(got));
    }
    file.Close();
    if (counted && static_cast<int64_t>(body->size()) != expected) {
        LogError("Url %s ended after %zu of %lld bytes", url.c_str(), body->size(),
                 static_cast<long long>(expected));
        return false;
    }
    return true;
}

wxFSFile* MakeFile(const std::string& body, const wxString& location, const wxString& mime,
                   const wxString& anchor) {
    // The stream keeps a copy: the body ends with this call.
    wxMemoryOutputStream copy;
    copy.Write(body.data(), body.size());
    auto* stream = new wxMemoryInputStream(copy);
    return new wxFSFile(stream, location, mime, anchor, wxDateTime::Now());
}

}  // namespace

bool HttpPageHandler::CanOpen(const wxString& location) {
    return location.Lower().StartsWith(kHttpScheme);
}

wxFSFile* HttpPageHandler::OpenFile(wxFileSystem&, const wxString& location) {
    // The anchor names a place on the page and never goes to the server.
    const std::string url = FromWx(location.BeforeFirst('#'));
    std::string body;
    if (!FetchBody(url, &body))
        return MakeFile(FailurePage(url), PageLocation(location), kDefaultMimeType,
                        GetAnchor(location));
    return MakeFile(body, PageLocation(location), MimeTypeOf(location, body), GetAnchor(location));
}

void HttpPageHandler::Install() {
    // The tournament window adds the toolkit's Internet handler, which would then stand in
    // front of this one and fetch with waits of its own.
    static HttpPageHandler* handler = new HttpPageHandler;
    if (!HandlerList::IsFirst(handler)) HandlerList::PutFirst(handler);
}

wxString HttpPageHandler::MimeTypeOf(const wxString& location, const std::string& body) {
    static const struct {
        const char* magic;
        size_t length;
        const char* mime;
    } kPictures[] = {
        {"\x89PNG\r\n\x1a\n", 8, "image/png"},
        {"GIF87a", 6, "image/gif"},
        {"GIF89a", 6, "image/gif"},
        {"\xff\xd8\xff", 3, "image/jpeg"},
    };
    for (const auto& picture : kPictures) {
        if (body.compare(0, picture.length, picture.magic, picture.length) == 0)
            return picture.mime;
    }
    wxString path = location.AfterFirst(':');
    if (path.StartsWith("//")) path = path.Mid(2);
    path = path.AfterFirst('/').BeforeFirst('#').BeforeFirst('?');
    if (path.Lower().EndsWith(".txt")) return "text/plain";
    return kDefaultMimeType;
}

wxString HttpPageHandler::PageLocation(const wxString& location) {
    wxString rest = location.AfterFirst(':');
    if (!rest.StartsWith("//")) return location;
    const wxString hostAndMore = rest.Mid(2);
    const int end = hostAndMore.find_first_of("/?#");
    if (end != wxNOT_FOUND && hostAndMore[end] == '/') return location;
    if (end == wxNOT_FOUND) return location + "/";
    return location.Left(location.length() - hostAndMore.length() + end) + "/" +
           hostAndMore.Mid(end);
}

std::string HttpPageHandler::FailurePage(const std::string& url) {
    return "<html><head><title>Unable to open url</title></head><body><p>Unable to open url " +
           EscapeHtml(url) + "</p></body></html>";
}
