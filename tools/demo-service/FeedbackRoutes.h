#pragma once

#include <string>

class DemoRouter;

// The feedback service ("cmd=501"): takes the form post and answers that it was kept.
class FeedbackRoutes {
public:
    static constexpr const char* kPath = "/new/app/i/feedback.php";

    static void install(DemoRouter& router);
    static std::string reply();
};
