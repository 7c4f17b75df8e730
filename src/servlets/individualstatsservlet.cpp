/*
 * Answers GET and POST alike with the text of one template file, through an MLTemplate made anew
 * for each request and without filling anything in.
 */
#include "servlets/individualstatsservlet.h"

#include "weblib/mltemplate.h"

namespace {

constexpr char kTemplatePath[] = "web/individualstats.html";

}  // namespace

IndividualStatsServlet::IndividualStatsServlet() = default;

void IndividualStatsServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void IndividualStatsServlet::doPost(HttpServletRequest& /*request*/,
                                    HttpServletResponse& response) {
    MLTemplate page(kTemplatePath);
    response.getWriter().print(page.GetText());
    response.setStatus(200);
}
