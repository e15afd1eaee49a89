// The basket as the screens read it from a cart: the app's cart controller, or none (a page
// made before the cart, a view test's stand-in without totals).
.pragma library

// The basket's total: 0 without a cart or when its total is not a number.
function total(cart) {
    return cart ? Number(cart.basketTotalPrice) || 0 : 0
}
