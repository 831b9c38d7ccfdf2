/*
 * Registers one route that answers each request with the same fixed JSON status.
 */
#include "FeedbackRoutes.h"

#include "DemoRouter.h"

void FeedbackRoutes::install(DemoRouter& router)
{
    router.handle(kPath, "501", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(reply(), "application/json");
    });
}

std::string FeedbackRoutes::reply() { return "{\"status\":1}"; }
