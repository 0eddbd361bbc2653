/*
 * Posts the id of one comment and reduces the three ways the request can end to a single yes or no
 * for the delegate. The comment is kept in a member from the start, so report() can hand back the
 * same object.
 */
#include "app/net/OstraRemoveCommentBusinessRequest.h"

#include "app/model/OstraCommentInfo.h"

void OstraRemoveCommentBusinessRequest::setDelegate(
    const std::shared_ptr<OstraRemoveCommentBusinessRequestDelegate>& delegate) {
    delegate_ = delegate;
    rememberDelegate(delegate);
}

void OstraRemoveCommentBusinessRequest::removeComment(std::shared_ptr<OstraCommentInfo> toRemove) {
    comment = std::move(toRemove);
    auto request = requestWithPath("comments/delete/");
    // A null comment is sent as id 0. The field has to be set before startRequest(), which takes
    // no request argument.
    request->setPostValue(comment ? comment->commentId : uint64_t(0), "id");
    startRequest();
}

void OstraRemoveCommentBusinessRequest::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                           std::shared_ptr<OstraJsonResponse>) {
    report(OstraRequestOutcome::Succeeded);
}
void OstraRemoveCommentBusinessRequest::failWithRequest(std::shared_ptr<OstraJsonRequest>) {
    report(OstraRequestOutcome::Failed);
}
// A cancel counts as a failure, so the delegate hears false and can leave the comment where it is.
void OstraRemoveCommentBusinessRequest::cancelWithRequest(std::shared_ptr<OstraJsonRequest>) {
    report(OstraRequestOutcome::Failed);
}

void OstraRemoveCommentBusinessRequest::report(OstraRequestOutcome outcome) {
    const bool succeed = outcome == OstraRequestOutcome::Succeeded;
    if (auto d = delegate_.lock()) d->comment(comment, succeed);
}
