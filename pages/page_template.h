// The style sheet and scripts that the review page and the siting page carry
// inline (review_page.h), so that a page opens from disk with no network.
//
// Their text is the files pages/assets/page.css, review.js and siting.js,
// built into the library as they are (cmake/embed_asset.cmake); a page writes
// a line feed before each. kReviewScript reads the JSON element "review-data"
// and fills the element "sections"; kSitingScript reads "siting-data" and
// fills the table "study". Each marks <body data-ready="true"> when the page
// is drawn. The scripts write every text with textContent, never as markup.
#pragma once

namespace zel_api {

extern const char* const kPageStyle;
extern const char* const kReviewScript;
extern const char* const kSitingScript;
// The scenarios page's rules over kPageStyle: its marked cells
// (pages/assets/scenarios.css, written right after kPageStyle).
extern const char* const kScenarioStyle;

}  // namespace zel_api
