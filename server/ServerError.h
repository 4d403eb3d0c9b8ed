#pragma once
// Values of "ERROR" in a game-endpoint answer. 0 and 1000 are shared with the client; the rest
// are the server's own refusals (the client shows them all as a general failure).
struct ServerError {
    static constexpr int kNONE = 0;
    static constexpr int kDUPLICATE_ACCESS = 1000;   // the record was opened again since (another "DT")
    static constexpr int kBAD_FIELD = 1001;          // a form field is missing or malformed
    static constexpr int kPACKET_NOT_OBJECT = 1002;  // "PACKET" is not JSON text of an object
    static constexpr int kUNKNOWN_MEMBER = 1003;     // a member the record does not have
    static constexpr int kWRONG_TYPE = 1004;         // a value of the wrong JSON kind
    static constexpr int kOUT_OF_RANGE = 1005;       // a negative count, or a number too large
    static constexpr int kBAD_KEY = 1006;            // a map key that is not a decimal number
    static constexpr int kTOO_LARGE = 1007;          // the body or "PACKET" is over the size limit
    static constexpr int kTOO_DEEP = 1008;           // JSON nested deeper than allowed
    static constexpr int kNO_RECORD = 1009;          // no record yet: "reqGetAll" comes first
    static constexpr int kUNAUTHORIZED = 1010;       // no valid ID token for the account in "UUID"
    static constexpr int kMAIL_REFUSED = 1011;       // a new mail that is not a shop delivery
    static constexpr int kPAYLOAD_REPEATED = 1012;   // a delivery whose "PAYLOAD" was already applied
    static constexpr int kTEXT_TOO_LONG = 1013;      // a text over its length limit
    static constexpr int kRAISE_UNACCOUNTED = 1014;  // a count rises by more than the packet's checked sources pay
    static constexpr int kSPEND_REFUSED = 1015;      // a count falls by other than a price of the content
    static constexpr int kMAIL_CLAIMED = 1016;       // a mail already claimed is claimed again
    static constexpr int kREWARD_REPEATED = 1017;    // a one-time reward again, or an investigation step too early
    static constexpr int kRECEIPT_REFUSED = 1018;    // a store delivery without a valid receipt
    static constexpr int kTRANSACTION_REPEATED = 1019;  // a store transaction or callback already credited
    static constexpr int kPURCHASE_LIMIT = 1020;     // a shop entry taken more often than its MAX_PURCHASE
    static constexpr int kVIDEO_UNVERIFIED = 1021;   // a step paid by a rewarded video the ad network did not report
    static constexpr int kSTORAGE = 1099;            // the server could not read or write the record
};
