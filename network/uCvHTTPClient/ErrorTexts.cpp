#include <algorithm>

#include "network/uCvHTTPClient/internal/Binding.h"
#include "network/uCvWinHTTPH.h"
#include "network/uCvWinINetH.h"

namespace corvane {
namespace {

struct TErrorText {
    TErrorCode Code;
    std::string_view Text;
};

constexpr TErrorText cWinHttpErrors[] = {
    {6, "The handle is not valid."},
    {8, "There is not enough memory for the operation."},
    {18, "There are no more files."},
    {50, "The platform does not support this request."},
    {122, "The buffer is too small for the data."},
    {259, "There are no more items."},
    {12001, "Obsolete; no longer used."},
    {12002, "The request has timed out."},
    {12004, "An internal error has occurred."},
    {12005, "The URL is not valid."},
    {12006, "The scheme of the URL is neither http nor https."},
    {12007, "The name of the server could not be resolved."},
    {12009, "There is no such option."},
    {12011, "The option can be read, but not set."},
    {12012, "The library is shutting down."},
    {12015, "The login attempt failed. When this error is encountered, the request handle should be closed with "
            "WinHttpCloseHandle. A new request handle must be created before retrying the function that originally "
            "produced this error."},
    {12017, "The operation was canceled, usually because the handle on which the request was operating was closed "
            "before the operation completed."},
    {12018, "The handle is of the wrong type for this operation."},
    {12019, "The handle is not in the right state for this operation."},
    {12029, "Returned if connection to the server failed."},
    {12030, "The connection to the server broke before the exchange was complete."},
    {12032, "The WinHTTP function failed. The desired function can be retried on the same request handle."},
    {12037, "The certificate of the server has expired, or is not valid yet."},
    {12038, "The certificate of the server was made out to another host name."},
    {12044, "The server requires SSL client Authentication."},
    {12045, "The certificate of the server comes from an authority that is not trusted."},
    {12057, "It could not be checked whether the certificate of the server has been revoked."},
    {12100, "The request must be opened first."},
    {12101, "The request must be sent first."},
    {12102, "This cannot be done once the request has been sent."},
    {12103, "This cannot be done once the request has been opened."},
    {12150, "There is no such header."},
    {12152, "The response of the server could not be understood."},
    {12154, "Obsolete; no longer used."},
    {12155, "Obsolete; no longer used."},
    {12156, "The redirect was not followed: it leads to a scheme that is not allowed, or there were too many."},
    {12157, "A secure connection to the server could not be set up."},
    {12166, "The proxy configuration script failed."},
    {12167, "The proxy configuration script could not be fetched."},
    {12169, "The certificate of the server is not valid."},
    {12170, "The certificate of the server has been revoked."},
    {12172, "Obsolete; no longer used."},
    {12175, "The certificate of the server failed one or more checks."},
    {12176, "The proxy configuration script is of an unknown type."},
    {12177, "The proxy configuration script broke off with an error."},
    {12178, "No proxy could be found for the URL."},
    {12179, "The certificate of the server was not issued for this purpose."},
    {12180, "The proxy configuration could not be discovered."},
    {12181, "The response has too many headers."},
    {12182, "The headers of the response are too large."},
    {12183, "A chunk header of the response is too large."},
    {12184, "The response is too large to be skipped."},
    {12185, "The client certificate comes without a private key that fits it."},
    {12186, "The private key of the client certificate may not be used."},
};

/// The codes that only WinINet has, and those that it words differently.
constexpr TErrorText cWinINetErrors[] = {
    {234, "There is more data than the buffer holds."},
    {12001, "No more handles can be made."},
    {12003, "The server has sent further details of the error."},
    {12008, "The protocol is not available."},
    {12010, "The value of the option has the wrong length."},
    {12013, "The FTP server does not know the user name."},
    {12014, "The request to connect and log on to an FTP server could not be completed because the supplied password "
            "is incorrect."},
    {12015, "The request to connect and log on to an FTP server failed."},
    {12016, "The operation is not valid."},
    {12020, "The request cannot go through a proxy."},
    {12021, "A setting that is needed is missing."},
    {12022, "A setting has a value that is not valid."},
    {12023, "There is no direct access to the network."},
    {12024, "An asynchronous request needs a context."},
    {12025, "An asynchronous request needs a call-back."},
    {12026, "Other requests are still pending."},
    {12027, "The request is not well-formed."},
    {12028, "The item was not found."},
    {12029, "The attempt to connect to the server failed."},
    {12030, "The connection with the server has been terminated."},
    {12031, "The connection with the server has been reset."},
    {12032, "The function needs to redo the request."},
    {12033, "The request to the proxy is not valid."},
    {12034, "The request cannot go on without asking the user."},
    {12036, "The handle exists already."},
    {12037, "SSL certificate date that was received from the server is bad. The certificate is expired."},
    {12039, "A redirect leads from a plain connection to a secure one."},
    {12040, "A redirect leads from a secure connection to a plain one."},
    {12041, "Some of the content comes over a connection that is not secure."},
    {12042, "Data is about to be posted over a connection that is not secure."},
    {12043, "Data is about to be posted to a server that is not secure."},
    {12044, "The server is requesting client authentication."},
    {12045, "The function is unfamiliar with the Certificate Authority that generated the server's certificate."},
    {12046, "This computer is not set up for client authentication."},
    {12047, "An asynchronous operation could not be started."},
    {12048, "A redirect changes the scheme."},
    {12049, "Another thread is asking the user for a password."},
    {12050, "The user must be asked again."},
    {12052, "Data that was posted securely is being redirected to a plain connection."},
    {12053, "The request needs a disc to be inserted."},
    {12054, "The request needs a log-on with a security card."},
    {12055, "The SSL certificate contains errors."},
    {12056, "The certificate was not checked for revocation."},
    {12057, "Revocation of the SSL certificate failed."},
    {12110, "The FTP session is busy with another transfer."},
    {12111, "The FTP session has been dropped."},
    {12112, "The FTP server has no passive mode."},
    {12130, "The answer of the Gopher server could not be understood."},
    {12131, "The Gopher locator does not name a file."},
    {12132, "Data from the Gopher server arrived damaged."},
    {12133, "The Gopher server has no more data."},
    {12134, "The Gopher locator is not valid."},
    {12135, "The Gopher locator is of the wrong type for this operation."},
    {12136, "The operation needs a Gopher+ server."},
    {12137, "The Gopher attribute was not found."},
    {12138, "The type of the Gopher locator is not known."},
    {12150, "The requested header could not be located."},
    {12151, "The server has sent no headers."},
    {12153, "The header is not valid."},
    {12154, "The header query is not valid."},
    {12155, "The header exists already."},
    {12158, "The cache file could not be written."},
    {12159, "The TCP/IP protocol is not available."},
    {12160, "The request was not redirected."},
    {12161, "A cookie needs the consent of the user."},
    {12162, "The user has declined a cookie."},
    {12163, "The connection to the network has been lost."},
    {12164, "The server cannot be reached."},
    {12165, "The proxy cannot be reached."},
    {12168, "A redirect needs the consent of the user."},
    {12170, "The SSL certificate was revoked."},
    {12171, "A security check has stopped the operation."},
    {12172, "The library has not been set up."},
    {12173, "The operation needs an authentication package that is not installed."},
    {12174, "The log-on failed, and the body of the response says why."},
};

std::string LookUp(std::span<const TErrorText> table, TErrorCode code, std::string (*fallBack)(TErrorCode)) {
    const auto found = std::ranges::find(table, code, &TErrorText::Code);
    return found == table.end() ? fallBack(code) : std::string(found->Text);
}

}  // namespace

std::string UnknownErrorMsg(TErrorCode code) {
    return "Error " + std::to_string(code);
}

std::string WinHttpErrorMsg(TErrorCode errorCode) {
    return LookUp(cWinHttpErrors, errorCode, UnknownErrorMsg);
}

std::string WinINetErrorMsg(TErrorCode errorCode) {
    return LookUp(cWinINetErrors, errorCode, WinHttpErrorMsg);
}

}  // namespace corvane
