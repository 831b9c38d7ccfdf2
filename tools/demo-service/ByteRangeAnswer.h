#pragma once

#include <cstddef>

namespace httplib {
struct Request;
struct Response;
}

// How a served body answers "Range: bytes=..." requests, for the demo service and the tests' fake
// service alike. The HTTP server cuts a sized answer by the request's ranges but trusts them as
// asked, so an end past the last byte would send bytes the body does not have.
class ByteRangeAnswer {
public:
    // Brings every asked range within a body of size bytes (an end past the last byte stops at
    // it; suffix and open ranges become explicit) and drops the ranges that start past the end.
    // When ranges were asked and none is left, answers 416 with "Content-Range: bytes */<size>"
    // and returns false: the caller then sends no body.
    static bool fit(const httplib::Request& req, httplib::Response& res, std::size_t size);
};
