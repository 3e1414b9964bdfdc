from typing import Any, Callable, Sequence, TypeVar, Union

_F = TypeVar("_F", bound=Callable[..., Any])
_Names = Union[str, Sequence[str]]

__all__ = ["vet", "vetted", "VetError", "VetTypeError", "VetValueError", "VetWarning", "RemovalWarning"]

class VetError(Exception):
    identifier: str
    message: str
    def __init__(self, identifier: str, message: str) -> None: ...

class VetTypeError(VetError, TypeError): ...
class VetValueError(VetError, ValueError): ...

class VetWarning(UserWarning):
    identifier: str

class RemovalWarning(VetWarning, DeprecationWarning): ...

def vet(
    A: Any,
    classes: Sequence[Any],
    attributes: Sequence[Any],
    function_name: str,
    variable_name: str,
    position: Union[int, Sequence[Any], None],
    /,
) -> None: ...
def vetted(**rules: tuple[_Names, _Names]) -> Callable[[_F], _F]: ...
