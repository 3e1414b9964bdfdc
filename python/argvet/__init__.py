"""argvet: vet a function's input as the numeric host's argvet does.

``vet(A, classes, attributes, function_name, variable_name, position)``
returns None or raises a ``VetError``; warnings go through ``warnings``.
The checks run in the argvet plug-in (``argvet.so`` beside this file),
which this package's host module loads and calls as any host does.
"""

import functools
import inspect
import warnings as _warnings

__all__ = ["vet", "vetted", "VetError", "VetTypeError", "VetValueError", "VetWarning", "RemovalWarning"]


class VetError(Exception):
    """An error raised by argvet: ``identifier`` and ``message``; ``str()`` is the message."""

    def __init__(self, identifier, message):
        super().__init__(message)
        self.identifier = identifier
        self.message = message

    def __str__(self):
        return self.message

    def __reduce__(self):
        return (type(self), (self.identifier, self.message))


class VetTypeError(VetError, TypeError):
    """A class error (invalidType) or a malformed call (numInputs, bad...)."""


class VetValueError(VetError, ValueError):
    """An attribute failed, or the position is less than one."""


class VetWarning(UserWarning):
    """A warning from argvet; the caught warning's message has ``identifier``."""

    identifier = ""


class RemovalWarning(VetWarning, DeprecationWarning):
    """The notice that argvet will be removed (identifier tarvex:removing:function)."""


from . import _host  # noqa: E402  (the module needs the classes above)

_host._setup(VetTypeError, VetValueError, VetWarning, RemovalWarning, _warnings)
vet = _host.vet


def _as_list(names, what, parameter):
    if isinstance(names, str):
        return [names]
    try:
        return list(names)
    except TypeError:
        raise TypeError(f"vetted: the {what} of {parameter!r} must be a str or a sequence of str") from None


def vetted(**rules):
    """Vets the named parameters on every call of the decorated function.

    ``@vetted(x=(['double'], ['vector', 'finite']))``: each keyword names a
    parameter and gives its classes and attributes. FUNCTION_NAME is the
    function's name, VARIABLE_NAME the parameter's, ARGUMENT_POSITION its
    1-based place in the signature (None, the host's empty, for a
    keyword-only parameter).
    """

    def decorate(function):
        signature = inspect.signature(function)
        parameters = list(signature.parameters.values())
        checks = []
        for name, rule in rules.items():
            if name not in signature.parameters:
                raise TypeError(f"vetted: {function.__name__}() has no parameter {name!r}")
            try:
                classes, attributes = rule
            except (TypeError, ValueError):
                raise TypeError(f"vetted: the rule for {name!r} must be a pair (classes, attributes)") from None
            p = signature.parameters[name]
            if p.kind in (p.VAR_POSITIONAL, p.VAR_KEYWORD):
                raise TypeError(f"vetted: cannot vet *{name} or **{name}")
            position = None if p.kind == p.KEYWORD_ONLY else parameters.index(p) + 1
            checks.append((name, _as_list(classes, "classes", name), _as_list(attributes, "attributes", name),
                           position))
        function_name = function.__name__
        check = _host._vet

        @functools.wraps(function)
        def wrapper(*args, **kwargs):
            bound = signature.bind(*args, **kwargs)
            arguments = bound.arguments
            for name, classes, attributes, position in checks:
                if name in arguments:
                    check(2, arguments[name], classes, attributes, function_name, name, position)
            return function(*args, **kwargs)

        return wrapper

    return decorate
