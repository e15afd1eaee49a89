// Reading basket lines and menu entries (maps from the cart controller) for the vertical
// screens: missing keys and bad numbers read as empty text or 0.
.pragma library

function text(value) { return value === undefined || value === null ? "" : String(value) }

function number(value) {
    const n = Number(value)
    return isFinite(n) ? n : 0
}

function item(line) { return line && line.item ? line.item : ({}) }

function name(line) { return text(item(line).name) }

function unitPrice(line) { return number(item(line).price) }

function qty(line) { return line ? number(line.qty) : 0 }

function chosenOptions(line) { return line && Array.isArray(line.selectedOptions) ? line.selectedOptions : [] }

function chosenGroups(line) {
    return line && Array.isArray(line.selectedOptionCategories) ? line.selectedOptionCategories : []
}

// (unit price + the chosen options' prices) × quantity.
function linePrice(line) {
    let options = 0
    for (const option of chosenOptions(line)) options += number(option.price)
    return (unitPrice(line) + options) * qty(line)
}

// The chosen options of one group, in their order.
function optionsOfGroup(line, group) {
    return chosenOptions(line).filter(o => text(o.optionGroupId) === text(group.optionGroupId))
}

function isRecommended(entry) { return item(entry).isRecommended === true }

function isSoldOut(entry) { return item(entry).soldOut === true }

function wholeNumber(value) { return String(Math.trunc(number(value))) }
