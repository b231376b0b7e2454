// gloop-curl.so (parts.h): the libcurl transport, loaded by the first HTTP exchange of a run.
#include "parts.h"
#include "stage/net/curl/curl_transport.h"

extern "C" stage::HttpTransport* gloop_curl_transport_create() { return new stage::CurlTransport(); }
