#pragma once

#include "ipc/uCvInvoker.h"
#include "platform/rtl/Streams.h"

namespace corvane {

class ICvBodyContent;

/// Takes a call's arguments from the query, the path and the body, and replies in JSON, in XML, or in the MIME type
/// that the method names through an out parameter "mimeType".
class TCvJSONInvoker : public TCvInvoker {
public:
    /// XML replies declare the target namespace, which must outlive the invoker.
    TCvJSONInvoker(TComponent& module, std::string moduleName, std::string_view targetNameSpace)
        : TCvInvoker(module, std::move(moduleName)), FTargetNameSpace(targetNameSpace) {}

    TCvInvokableMethodType GetInvokeType() const override { return invJSON; }

    /// `queryParams` is the query string as it was sent, `pathParams` the decoded path after the method's name and
    /// its slash, and `body` may be null. For one parameter the body overrules the path, and the path the query.
    void Initialize(std::string_view methodOrPropertyName, std::string_view queryParams, std::string_view pathParams,
                    ICvBodyContent* body, const TCvModuleMember& member = {});

    /// `resultMimeType` goes in as the type that the client asked for, and comes out as the type of the reply; after a
    /// failure it holds nothing of use. Returns the body of the reply, to be read from its start; null when there is
    /// none.
    std::shared_ptr<TStream> Invoke(std::string& resultMimeType);

protected:
    void DoInvoke(TValue& result) override;

private:
    void ReadQuery(std::string_view query);
    void ReadPath(std::string_view path);
    void ReadBody(ICvBodyContent& body);
    void ReadStreamArgument(std::string_view bytes, bool isBase64);

    const TValue* FindMimeTypeArgument(const TValue& result) const;
    void WriteMimeTypeReply(const TValue& result, std::string mimeType);
    void WriteJSONReply(const TValue& result, std::string& reply) const;
    void WriteXMLReply(const TValue& result, std::string& reply) const;
    size_t OutputCount() const;

    std::string_view FTargetNameSpace;
    std::string FResultMimeType;
    std::shared_ptr<TStream> FResultStream;
};

}  // namespace corvane
