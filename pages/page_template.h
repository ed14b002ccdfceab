// The style sheet and scripts that the review page and the siting page carry
// inline (review_page.h), so that a page opens from disk with no network.
//
// kReviewScript reads the JSON element "review-data" and fills the element
// "sections"; kSitingScript reads "siting-data" and fills the table "study".
// Each marks <body data-ready="true"> when the page is drawn.
#pragma once

namespace zel_api {

extern const char* const kPageStyle;
extern const char* const kReviewScript;
extern const char* const kSitingScript;

}  // namespace zel_api
