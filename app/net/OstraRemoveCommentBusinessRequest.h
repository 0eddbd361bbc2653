#pragma once
// Deletes a comment (POST "comments/delete/" with "id"); the server's text
// is never shown. The request changes neither the comment nor any list: the
// delegate does, on comment(comment, true).
#include <memory>

#include "app/net/OstraBusinessRequest.h"

class OstraCommentInfo;

class OstraRemoveCommentBusinessRequestDelegate {
public:
    virtual ~OstraRemoveCommentBusinessRequestDelegate() = default;
    virtual void comment(std::shared_ptr<OstraCommentInfo> comment, bool removeSucceed) = 0;
};

class OstraRemoveCommentBusinessRequest : public OstraBusinessRequest {
public:
    void removeComment(std::shared_ptr<OstraCommentInfo> comment);

    std::shared_ptr<OstraRemoveCommentBusinessRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<OstraRemoveCommentBusinessRequestDelegate>& delegate);

    std::shared_ptr<OstraCommentInfo> comment;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failWithRequest(std::shared_ptr<OstraJsonRequest> request) override;
    void cancelWithRequest(std::shared_ptr<OstraJsonRequest> request) override;

private:
    void report(OstraRequestOutcome outcome);
    std::weak_ptr<OstraRemoveCommentBusinessRequestDelegate> delegate_;
};
