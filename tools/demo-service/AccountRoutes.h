#pragma once

class DemoAccounts;
class DemoRouter;

// The user service on "/new/app/i/user.php": login ("cmd=404"), registration ("cmd=401"), the
// VIP list ("cmd=411"), the open-id requests ("cmd=412", "cmd=415") and the head-image upload
// (a multipart form with "cmd" 403), and the head images of the accounts under
// DemoAccounts::kHeadImagePath.
class AccountRoutes {
public:
    static constexpr const char* kUserPath = "/new/app/i/user.php";

    static void install(DemoRouter& router, DemoAccounts& accounts);
};
