/*
 * Hands each request body posted to kPath to the service, held by reference and so needed as long
 * as the router; an empty reply becomes status 400.
 */
#include "CloudListRoutes.h"

#include "CloudListService.h"
#include "DemoRouter.h"

void CloudListRoutes::install(DemoRouter& router, CloudListService& service)
{
    router.handle(kPath, "", [&service](const httplib::Request& req, httplib::Response& res) {
        const QByteArray reply = service.answer(QByteArray(req.body.data(), qsizetype(req.body.size())));
        if (reply.isEmpty()) {
            res.status = 400;
            return;
        }
        res.set_content(reply.toStdString(), "application/octet-stream");
    });
}
