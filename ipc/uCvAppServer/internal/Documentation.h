/*
 * Builds the documentation attributes that the server's own types have in common, so that their
 * wording is kept in one place. DocumentAdvise and DocumentUnadvise attach a complete set to a
 * method through its builder, using the smaller functions for the parts they share.
 */
#pragma once

// What the descriptions of the application server's own types share.

#include <string_view>

#include "ipc/uCvAppServer/Attributes.h"
#include "ipc/uCvInvoker.h"
#include "platform/rtl/Reflection.h"

namespace corvane {

inline constexpr std::string_view cAppServerUnit = "uCvAppServer";

// Passes an empty set of method types, so no way of calling is listed.
inline CvInvokableMethod NotInvokable() {
    return {TCvInvokableMethodTypes(), false};
}

inline CvDocumentation Summary(std::string_view text) {
    return {"Summary", text};
}

// The part after "Argument:" is the name of the parameter described.
inline CvDocumentation EventNameArgument() {
    return {"Argument:eventName", "The name of the event to listen for"};
}

/// `leading` documents the parameters before the event's name.
template <class... Attributes>
void DocumentAdvise(TCvMemberBuilder method, Attributes... leading) {
    // The leading attributes go between the summary and the event name, which keeps the
    // descriptions in parameter order.
    method.With(Summary("Register which events may be queud"), leading..., EventNameArgument(),
                CvDocumentation("Argument:queue",
                                "When true all events will be send to the client, when false only the last event will "
                                "be send (in case multiple events are fired between 2 calls to GetEvent)"),
                CvDocumentation("Argument:eventFormat", "The format of the result (JSON or XML)"),
                CvDocumentation("Argument:eventCallBack:\"\"",
                                "The address of a TCP based Eventserver or a URL of a HTML based Eventserver"));
}

template <class... Attributes>
void DocumentUnadvise(TCvMemberBuilder method, Attributes... leading) {
    // Without leading attributes the pack is empty, and just the summary and the event name
    // remain.
    method.With(Summary("Stop receiving a particular event"), leading..., EventNameArgument());
}

}  // namespace corvane
