.pragma library
// The required-field rule of the text fields: no validator for a read-only field or one
// that is not required; otherwise the caller's validator or the built-in one.
function required(text) {
    return text === undefined || text === null || text === "" ? "This field is required" : null
}
function validatorFor(disabled, isRequired, validator) {
    if (disabled || isRequired !== true) return null
    return typeof validator === "function" ? validator : required
}
